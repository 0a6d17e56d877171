# Empty compiler generated dependencies file for nrxt_core.
# This may be replaced when dependencies are built.
