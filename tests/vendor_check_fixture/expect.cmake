# The vendor-header check run on a small tree with known leaks: every leak
# is named with the chain of includes that reaches it, the clean file is not.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with leaks:\n${all}")
endif()
foreach(line
    "src/game/ride.h: platform/physics/maths.h -> platform/physics/bullet_bits.h -> <LinearMath/btVector3.h>"
    "src/game/text.h: <fmt/format.h>"
    "src/game/fonts.h: platform/render/fonts.h -> <fontconfig/fontconfig.h>"
    "src/app/shot.h: platform/render/picture.h -> \"stb/stb_image_write.h\"")
  string(FIND "${all}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report\n  ${line}\nit said:\n${all}")
  endif()
endforeach()
if(all MATCHES "clean\\.h|glm")
  message(FATAL_ERROR "the check reported a clean file:\n${all}")
endif()
