# The falling weather: raindrops ("MedRain.spr") and snowflakes ("Snow.spr") in \Art\Sprites\Weather, drawn by our
# content tool.
set(KOVI_WEATHER_WORK ${CMAKE_CURRENT_BINARY_DIR}/weather)
set(KOVI_WEATHER_DIR ${KOVI_ROOT_DIR}/Art/Sprites/Weather)
add_custom_command(OUTPUT ${KOVI_WEATHER_DIR}/MedRain.spr ${KOVI_WEATHER_DIR}/Snow.spr
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVI_WEATHER_WORK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVI_WEATHER_DIR}
  COMMAND kovi5-content weather-art ${KOVI_WEATHER_WORK}
  COMMAND kovi5-content spr ${KOVI_WEATHER_WORK}/MedRain.txt ${KOVI_ROOT_DIR}/Art/palette.bmp
          ${KOVI_WEATHER_DIR}/MedRain.spr
  COMMAND kovi5-content spr ${KOVI_WEATHER_WORK}/Snow.txt ${KOVI_ROOT_DIR}/Art/palette.bmp ${KOVI_WEATHER_DIR}/Snow.spr
  DEPENDS kovi5-content ${KOVI_ROOT_DIR}/Art/palette.bmp
  COMMENT "Drawing the rain and snow"
  VERBATIM)
list(APPEND KOVI_CONTENT_OUTPUTS ${KOVI_WEATHER_DIR}/MedRain.spr ${KOVI_WEATHER_DIR}/Snow.spr)
