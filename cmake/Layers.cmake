# The game's layers, from the bottom up. Each folder is a library that links only the layers
# named after it, and whose include path holds its own folder and those of what it links: an
# #include of a layer above, or of one beside it, does not compile. ARCHITECTURE.md tells what
# each layer holds; tests/layers.txt names the same links, and layers_test holds the two together
# and to the #include lines.
#
# city_layer_<layer>: the layer's units (a unit is NAME.h with NAME.cpp, or a header alone; only
# those with a .cpp are listed); city_links_<layer>: the layers below it that it uses.
set(city_layer_base Checksum FigureCheck Utf8Text)
set(city_links_base)

set(city_layer_system AppendFile AtomicFile FileAttributes FileDescriptor FileText InputFile
                      ProcessIdentity SaveTarget SignalBlock SignalCatcher SignalChain
                      StandardStreams StateFolder TemporaryFile)
set(city_links_system base)

# The kinds of building live in a folder of their own inside the model: a building and its city
# read one another, so the two folders are one library.
set(city_layer_model
    Building
    BuildingArena
    BuildingKind
    City
    CityForecast
    CityGrid
    CityLoader
    CityRecount
    CityTotals
    CityTrial
    CityTurn
    CityUndo
    Coordinates
    HomeChanges
    HomeQuotas
    kinds/Apartment
    kinds/Clinic
    kinds/GoldMine
    kinds/Health
    kinds/Hospital
    kinds/House
    kinds/Residential
    kinds/Revenue
    kinds/SilverMine)
set(city_links_model base)

set(city_layer_session BestCells BuildGains CityAdvisor CityHistory CitySession CityTally
                       HistoryRecount MapOverlay)
set(city_links_session model)

set(city_layer_save CityJournal CityKeeper EmergencySave FileIdentity JournalFormat JournalRecord
                    JournalReplay JournalWriter Recovery SaveFile)
set(city_links_save session system)

set(city_layer_words AdvisorLine BestCellsList CityView OverlayView RecoveryView)
set(city_links_words save)

set(city_layer_console ConsoleBuffer GameEngine)
set(city_links_console words)

set(city_layer_screen AnswerLine BestCellsPicker Canvas ChartPicker HelpPager HelpText HintLine
                      KeyDecoder LineEditor MapCursor MapLayout MapViewport MessageLine
                      OverlayPicker PanelLayout PreviewLines ScreenGame ScreenGeometry ScreenKeys
                      ScreenLayout ScreenQuestion ScreenText SequenceKeys SmallTerminalNotice
                      TurnChart)
set(city_links_screen words)

# The full-screen mode (city --screen) draws with ncurses, the wide-character library. Without it
# the game is built all the same, and --screen says that this build has no such mode.
set(city_layer_terminal ColourChoice ScreenMode)
if(CITY_SCREEN)
  list(APPEND city_layer_terminal CursesScreen Terminal)
endif()
set(city_links_terminal screen)

set(city_layer_app CommandLine)
set(city_links_app console terminal)

set(CITY_LAYERS base system model session save words console screen terminal app)

# city_add_layers(suffix instrumentation): one library per layer, city_<layer><suffix>, each
# compiled with the interface library `instrumentation` (the sanitizers, the fuzzer's coverage,
# or nothing), and city_game<suffix>, the whole game without its entry point, so that tests,
# benchmarks and fuzzers can drive it. A test links the layer it tests.
function(city_add_layers suffix instrumentation)
  # Before any unit compiles, the build refuses an #include by a path (CheckIncludes.cmake), once
  # for every copy of the layers.
  if(NOT TARGET city_include_check)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h
         ${PROJECT_SOURCE_DIR}/src/*.cpp)
    set(stamp ${PROJECT_BINARY_DIR}/includes-checked.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DSTAMP=${stamp} -P
              ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
      DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
      COMMENT "Checking that the game's units include one another by name")
    add_custom_target(city_include_check DEPENDS ${stamp})
  endif()
  foreach(layer IN LISTS CITY_LAYERS)
    set(target city_${layer}${suffix})
    list(TRANSFORM city_layer_${layer} PREPEND ${PROJECT_SOURCE_DIR}/src/${layer}/ OUTPUT_VARIABLE
                                                                            sources)
    list(TRANSFORM sources APPEND .cpp)
    add_library(${target} STATIC ${sources})
    add_dependencies(${target} city_include_check)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src/${layer})
    set(links)
    foreach(below IN LISTS city_links_${layer})
      list(APPEND links city_${below}${suffix})
    endforeach()
    target_link_libraries(${target} PUBLIC ${links} ${instrumentation} PRIVATE city_warnings)
  endforeach()
  target_include_directories(city_model${suffix} PUBLIC ${PROJECT_SOURCE_DIR}/src/model/kinds)
  target_compile_definitions(city_app${suffix} PRIVATE CITY_VERSION="${PROJECT_VERSION}")
  if(CITY_SCREEN)
    # NCURSES_WIDECHAR: the wide-character functions of curses.h.
    target_compile_definitions(city_terminal${suffix} PRIVATE CITY_SCREEN NCURSES_WIDECHAR=1)
    target_include_directories(city_terminal${suffix} SYSTEM PRIVATE ${CURSES_INCLUDE_DIRS})
    target_link_libraries(city_terminal${suffix} PRIVATE ${CURSES_LIBRARIES})
  endif()
  add_library(city_game${suffix} INTERFACE)
  target_link_libraries(city_game${suffix} INTERFACE city_app${suffix})
endfunction()
