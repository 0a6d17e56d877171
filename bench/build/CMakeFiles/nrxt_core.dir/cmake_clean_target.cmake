file(REMOVE_RECURSE
  "libnrxt_core.a"
)
