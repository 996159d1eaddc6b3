# cmake -DINPUT=file.js -DOUTPUT=header.h -DNAME=Identifier -P EmbedScript.cmake
# Writes a header holding the script's text as one constexpr string, so a script is kept
# and checked as a .js file and still built into the program.
file(READ "${INPUT}" text)
string(FIND "${text}" ")QUORALT_SCRIPT\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end marker")
endif()
file(WRITE "${OUTPUT}.part" "// Made from ${INPUT} at build time; edit that file instead.\n#pragma once\n\nnamespace quoralt {\ninline constexpr char ${NAME}[] = R\"QUORALT_SCRIPT(${text})QUORALT_SCRIPT\";\n}  // namespace quoralt\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
