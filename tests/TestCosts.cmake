# Read by ctest after the test lists are discovered. ctest starts the tests
# of highest COST first; on a clean build it has no timings of its own yet
# (later runs order by the times it keeps), so the long tests are named here
# and a long one is never the last to begin. Costs are rough seconds.
set(kv_test_costs
  app "Campaign.WinsEveryLevelInOrderFromTheMenu" 40
  app "WindowResize.ClicksHitTheButtonUnderThePointerAtEverySize" 35
  levels "KeyRaces.LevelOneIsFinishedWithAtMostTwoCrashesOverTenSeeds" 20
  platform "SqliteStoreCrash.AKilledWriterLosesNoAcknowledgedWrite" 10
  app "HostileContent.EveryBrokenFileExitsWithTheContentStatusAndOneLineNamingIt" 8
  ghost "GhostRace.AWonRaceRiddenAgainHasItsGhostFollowTheStoredRunToTheCentimetre" 6
  game "SceneLint.EverySceneOfTheBuildListLoadsAndRuns" 6
  app "CommandLine.ExitCodes" 5
  app "Replay.ARecordedRaceReplaysToTheSameHash" 5)
list(LENGTH kv_test_costs kv_n)
math(EXPR kv_last "${kv_n} - 1")
foreach(i RANGE 0 ${kv_last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET kv_test_costs ${i} area)
  list(GET kv_test_costs ${j} name)
  list(GET kv_test_costs ${k} cost)
  list(FIND test_${area}_TESTS "${name}" at)
  if(at GREATER -1)
    set_tests_properties("${name}" PROPERTIES COST ${cost})
  endif()
endforeach()
# Every level's autopilot race: a few seconds each, thirty of them.
foreach(name IN LISTS test_app_TESTS)
  if(name MATCHES "^Levels/Autoplay\\.")
    set_tests_properties("${name}" PROPERTIES COST 4)
  endif()
endforeach()
