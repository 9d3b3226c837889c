# Read by ctest after the test lists are discovered. ctest starts the tests
# of highest COST first; on a clean build it has no timings of its own yet
# (later runs order by the times it keeps), so the long tests are named here
# and a long one is never the last to begin. Costs are rough seconds of one
# core on a quiet machine; each entry is a binary's folder, a regular
# expression matched against the whole test name, and the cost.
set(kv_test_costs
  app "^Road/Campaign\\." 3
  app "^Replay\\.ARecordingMadeWhileRenderingReplaysHeadless$" 6
  levels "^KeyRaces\\.LevelOneIsFinishedWithAtMostTwoCrashesOverTenSeeds$" 5
  app "^Replay\\.ARaceWithCrashesAndWaitsAtTheAlertReplaysTheSame$" 4
  app "^WindowResize\\.ClicksHitTheButtonUnderThePointerAtEverySize$" 4
  app "^Replay/EveryLevel\\." 3
  platform "^SqliteStoreCrash\\.AKilledWriterLosesNoAcknowledgedWrite$" 3
  app "^HostileContent\\.EveryBrokenFileExitsWithTheContentStatusAndOneLineNamingIt$" 3
  app "^Replay\\.ABadFileOrADisagreeingCommandLineIsRefusedWithOneLine$" 3
  app "^Replay\\.TheBestRunKeptInTheDataFolderRidesTheRaceAgain$" 3
  app "^Replay\\.TheBestRunsOfRacesReachedThroughTheMenusRideAgain$" 3
  ghost "^GhostRace\\.AWonRaceIsKeptAsAReplay" 4
  app "^CommandLine\\.ExitCodes$" 2
  app "^Levels/Autoplay\\." 2
  ghost "^GhostRace\\." 3
  game "^SceneLint\\.EverySceneOfTheBuildListLoadsAndRuns$" 2
  # Cases whose names carry their parameter ("# GetParam() = ...") never get
  # timings of ctest's own (it cannot keep a name with spaces), so they keep
  # these: the slower ones, mostly waiting on timers, start early.
  platform "^Faults/StoreFault\\." 1.5
  promotion "^Cases/HostileAnswers\\..*/AStalledCategory" 1.2
  app "^Modes/StopSignals\\." 0.6
  levels "^(LevelOne/Laps|Races/Results|Levels/TimeTrialLimit|Platforms/BrakeButton)\\." 0.4)
list(LENGTH kv_test_costs kv_n)
math(EXPR kv_last "${kv_n} - 1")
set(kv_costed "")
foreach(i RANGE 0 ${kv_last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET kv_test_costs ${i} area)
  list(GET kv_test_costs ${j} pattern)
  list(GET kv_test_costs ${k} cost)
  # The first entry that matches a test gives its cost.
  foreach(name IN LISTS test_${area}_TESTS)
    if(name MATCHES "${pattern}")
      list(FIND kv_costed "${name}" seen)
      if(seen EQUAL -1)
        set_tests_properties("${name}" PROPERTIES COST ${cost})
        list(APPEND kv_costed "${name}")
      endif()
    endif()
  endforeach()
endforeach()
# (The content check, a test of the CMake list, has its cost set there.)
