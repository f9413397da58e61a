# Writes a C++ source holding the resource texts of a program (run by odx_embed_resources
# at build time): -DNAME=<name> -DOUTPUT=<file.cpp> -DFILES=<a.res|b.res...>.
# Each file's text is preceded by a line "#file <name>", so that faults name their file; a
# PNG file's bytes by a line "#bitmap <name> <size>".
string(REPLACE "|" ";" FILES "${FILES}")
set(_bytes "")
foreach(_f IN LISTS FILES)
  get_filename_component(_name "${_f}" NAME)
  file(READ "${_f}" _hex HEX)
  if(_name MATCHES "\\.png$")
    # An image: its bytes after a line with its name and size (kit_resources.h).
    file(SIZE "${_f}" _size)
    string(HEX "#bitmap ${_name} ${_size}\n" _mark)
  else()
    string(HEX "#file ${_name}\n" _mark)
  endif()
  string(APPEND _bytes "${_mark}${_hex}")
  string(HEX "\n" _nl)
  string(APPEND _bytes "${_nl}")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _array "${_bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" _array "${_array}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the resource texts of ${NAME}; do not edit.\n"
  "#include \"${NAME}_resources.h\"\n\n"
  "namespace {\n// Unsigned: texts may hold UTF-8 bytes above 127.\nconst unsigned char text[] = {\n${_array}0};\n}  // namespace\n\n"
  "std::string_view gui::resources::${NAME}() { return {reinterpret_cast<const char*>(text), sizeof text - 1}; }\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
