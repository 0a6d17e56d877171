# Empty compiler generated dependencies file for nrxt_texts.
# This may be replaced when dependencies are built.
