# cmake -DSOURCE=DIR -P forget_unmarked_demo_source.cmake: removes DIR when it
# holds a demo edition's source written before such sources were marked as
# the writer's own (no .demo-edition), as older build folders do; the writer
# never replaces an unmarked folder itself.
if(IS_DIRECTORY "${SOURCE}" AND EXISTS "${SOURCE}/edition.ini" AND NOT EXISTS "${SOURCE}/.demo-edition")
  file(REMOVE_RECURSE "${SOURCE}")
endif()
