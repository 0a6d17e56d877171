# Empty compiler generated dependencies file for nrxt.
# This may be replaced when dependencies are built.
