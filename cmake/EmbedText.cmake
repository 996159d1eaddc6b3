# Writes a text file (a page script, say) into a C++ header as one constant, so that
# it is built into the program: cmake -DINPUT=file -DOUTPUT=header -DNAME=Constant -P EmbedText.cmake
file(READ "${INPUT}" text)
if(text MATCHES "\\)quoralt\"")
  message(FATAL_ERROR "${INPUT} holds the header's own delimiter )quoralt\"")
endif()
file(WRITE "${OUTPUT}.part"
     "// Made from ${INPUT} at build time; edit that file.\n#pragma once\n\n"
     "namespace quoralt {\ninline constexpr char ${NAME}[] = R\"quoralt(${text})quoralt\";\n}  // namespace quoralt\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
