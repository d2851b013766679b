# Writes OUT, a C++ source holding every PNG of DIR as bytes. A file's name
# begins with its resource id: "3000-TreeListSymbols.png" is image 3000.
file(GLOB pngs ${DIR}/*.png)
list(SORT pngs)
set(body "")
foreach(png ${pngs})
  get_filename_component(name ${png} NAME)
  string(REGEX MATCH "^[0-9]+" id ${name})
  file(READ ${png} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "        {${id}, {${bytes}}},\n")
endforeach()
file(WRITE ${OUT}.tmp
"// Generated from the PNG files of VASKO32/ui/images.
#include \"VASKO32/ui/images/FrameworkImages.h\"

namespace vasko32::detail {

std::map<uint32_t, plat::ResourceBytes> EmbeddedImages()
{
    return {
${body}    };
}

}  // namespace vasko32::detail
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
