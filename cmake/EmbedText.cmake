# Writes OUTPUT, a header with each of the INPUTS (NAME=FILE|NAME=FILE...) as
# "inline constexpr char NAME[]", so text kept in files of its own (a page's style
# and script) is built into the program. Run with cmake -P.
set(header "// Made by cmake/EmbedText.cmake from the files named below; do not edit.\n#pragma once\n\nnamespace quoralt {\n")
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(pair ${inputs})
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  file(READ "${file}" text)
  string(FIND "${text}" ")quoralt_embed\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the embedding's end marker")
  endif()
  string(APPEND header "\n// ${file}\ninline constexpr char ${name}[] = R\"quoralt_embed(${text})quoralt_embed\";\n")
endforeach()
string(APPEND header "\n}  // namespace quoralt\n")
file(WRITE "${OUTPUT}.new" "${header}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
