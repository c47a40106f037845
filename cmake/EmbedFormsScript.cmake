# Writes OUTPUT: a C++ source that registers each of INPUTS ("|"-separated) as an embedded form.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(body "")
set(calls "")
set(index 0)
foreach(input IN LISTS inputs)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  get_filename_component(name ${input} NAME)
  string(APPEND body "const unsigned char form${index}[] = {${bytes}0};\n")
  string(APPEND calls
         "    platform::RegisterFormResource(\"${name}\", std::string_view(reinterpret_cast<const char*>(form${index}), ${size}));\n")
  math(EXPR index "${index} + 1")
endforeach()
set(content "// Generated from the form files of ${TARGET}; do not edit.
#include \"platform/core/form_resources.h\"

#include <string_view>

namespace {
${body}
bool RegisterForms()
{
${calls}    return true;
}
[[maybe_unused]] const bool registered = RegisterForms();
} // namespace
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
