# The autopilot's run of every level, kept as the game's reference runs: its ghost track of
# level N as OUT/level_NN.skyrun-ghost (the track holds the run's time).
#   cmake -DSKYRUN=<executable> -DSCENES=<scenes dir> -DOUT=<folder> -DLEVELS=12 -P reference_runs.cmake
set(work ${OUT}.runs)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${OUT} ${work})
foreach(n RANGE 1 ${LEVELS})
  if(n LESS 10)
    set(nn 0${n})
  else()
    set(nn ${n})
  endif()
  set(data ${work}/level_${nn})
  # A fresh store for each level, so that its completion is a first best and keeps its track.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=SKYRUN_REFERENCE_DIR --unset=SKYRUN_PROMO_FEED SDL_AUDIODRIVER=dummy
            ${SKYRUN} --headless --level ${n} --autopilot --offline --ghost off --scenes ${SCENES}
            --data-dir ${data} --report ${work}/level_${nn}.json
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  set(track ${data}/best_runs/level_${nn}.skyrun-ghost)
  if(NOT status EQUAL 0 OR NOT EXISTS ${track})
    message(FATAL_ERROR "reference run of level ${n}: the autopilot kept no track (exit ${status}; "
                        "report ${work}/level_${nn}.json) ${errors}")
  endif()
  file(COPY_FILE ${track} ${OUT}/level_${nn}.skyrun-ghost ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE ${work})
