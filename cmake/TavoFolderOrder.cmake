# The folders of src/ in their order, from the program's shell down to the
# framework: a file may include its own folder and the folders below it,
# never one above (docs/architecture.md draws the order). Run as a test:
#   cmake -DSOURCE_DIR=<src> -P cmake/TavoFolderOrder.cmake
# It fails naming every include that points up, and every folder missing
# from the order (a new folder takes its place here first). It also holds
# controllers (*.CTR.h, *.CTR.cpp) to their rule: they return or raise what
# happened and never show a message themselves; the screens word it.
set(TAVO_FOLDER_ORDER
  app
  reprint
  boxes
  sales
  cash
  reports
  sync
  store
  server
  ui
  web
  turnstile
  config
  reportengine
  framework)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR names no folder")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(problems "")
set(checked 0)
foreach(file ${files})
  file(RELATIVE_PATH path "${SOURCE_DIR}" "${file}")
  if(NOT path MATCHES "/")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder "${path}")
  list(FIND TAVO_FOLDER_ORDER "${folder}" rank)
  if(rank EQUAL -1)
    string(APPEND problems "\n  ${path}: the folder ${folder}/ has no place in TAVO_FOLDER_ORDER")
    continue()
  endif()
  if(path MATCHES "\\.CTR\\.(h|cpp)$")
    file(STRINGS "${file}" shows REGEX "TMessageContext|QMessageBox|framework/Tavo\\.MessageContext\\.h")
    if(shows)
      string(APPEND problems "\n  ${path}: a controller shows a message (the screen words its result)")
    endif()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([A-Za-z0-9_]+)/.*$" "\\1" target "${line}")
    list(FIND TAVO_FOLDER_ORDER "${target}" target_rank)
    if(target_rank EQUAL -1)
      string(APPEND problems "\n  ${path} includes ${target}/, which has no place in TAVO_FOLDER_ORDER")
    elseif(target_rank LESS rank)
      string(APPEND problems "\n  ${path} includes ${target}/, a folder above ${folder}/")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
string(REPLACE ";" " > " order_text "${TAVO_FOLDER_ORDER}")
if(problems)
  message(FATAL_ERROR "Includes that break the order of the folders of src/ (${order_text}):${problems}")
endif()
message(STATUS "${checked} includes checked, none upwards (${order_text})")
