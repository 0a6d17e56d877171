int a; /* stays open *\/
still comment
