file(REMOVE_RECURSE
  "libhadith_core.a"
)
