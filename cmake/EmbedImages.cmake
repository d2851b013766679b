# Writes OUT, a C++ source holding every PNG of DIR as bytes, returned by
# FUNCTION (declared in HEADER, inside NAMESPACE). A file's name begins with
# its resource id: "3000-TreeListSymbols.png" is image 3000.
#   cmake -DDIR=... -DOUT=... -DHEADER=... -DNAMESPACE=... -DFUNCTION=... -P EmbedImages.cmake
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
"// Generated from PNG files by cmake/EmbedImages.cmake.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

std::map<uint32_t, plat::ResourceBytes> ${FUNCTION}()
{
    return {
${body}    };
}

}  // namespace ${NAMESPACE}
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
