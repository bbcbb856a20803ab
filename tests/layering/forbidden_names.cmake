# Fails when a source file of a layer names what that layer may not hold: the check behind the
# layering tests that no include path can make (a name is declared wherever the build lets it be).
#   cmake -DSOURCE_DIR=<tree> -DRULE=<rule> -P forbidden_names.cmake
# Each rule reads the files of its globs under SOURCE_DIR, but those it leaves out, and lists every
# line that matches its expression.
cmake_minimum_required(VERSION 3.25)

set(identifier_edge "[^A-Za-z0-9_]")
if(RULE STREQUAL "product_names_no_backend")
  # The product opens the platform through OpenPlatform and takes the subjects from the runtime:
  # it names neither the aggregate a backend implements nor any backend's class or factory.
  set(globs app/*.cc app/*.h translucent/*.cc translucent/*.h launcher/*.cc launcher/*.h
            game/*.cc game/*.h)
  set(left_out)
  set(names "Backend|GtkBackend|HeadlessBackend|Create[A-Za-z0-9_]*Backend")
elseif(RULE STREQUAL "only_the_runtime_holds_the_backend")
  # Each piece of the platform's common code takes from the runtime the one subject interface it
  # uses; the runtime alone holds the aggregate.
  set(globs platform/common/*.cc platform/common/*.h platform/api/*.h)
  set(left_out platform/common/runtime.cc platform/api/runtime.h platform/api/backend.h)
  set(names "Backend")
else()
  message(FATAL_ERROR "no such rule: ${RULE}")
endif()
set(forbidden "\"platform/api/backend\\.h\"|(^|${identifier_edge})(${names})(${identifier_edge}|$)")

set(findings)
list(TRANSFORM globs PREPEND ${SOURCE_DIR}/)
file(GLOB files RELATIVE ${SOURCE_DIR} ${globs})
list(REMOVE_ITEM files ${left_out})
foreach(file IN LISTS files)
  file(READ ${SOURCE_DIR}/${file} text)
  string(REPLACE ";" "\\;" text "${text}")  # one list element per line, semicolons and all
  string(REGEX MATCHALL "[^\n]*(${forbidden})[^\n]*" lines "${text}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND findings "  ${file}: ${line}")
  endforeach()
endforeach()
if(findings)
  list(JOIN findings "\n" findings)
  message(FATAL_ERROR "${RULE}: these lines name what their layer may not hold:\n${findings}")
endif()
