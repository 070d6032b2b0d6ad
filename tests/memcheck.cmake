# Memcheck: the game without sanitizers played under valgrind, which fails the test on
# any invalid memory access, use of an uninitialised value or leak (still reachable blocks
# included). A scripted session founds a city, takes every action of the main menu and saves;
# a second session loads that file (after a file that does not exist), plays on and saves again.
# The status shown just before the first session quits must be shown again right after the
# load. Takes a few seconds. By hand: ctest --test-dir BUILD -R memcheck --output-on-failure
# Where valgrind is not installed, the test is skipped (needs.sh).
if(CITY_SANITIZE)
  # The sanitizers' runtime and valgrind do not mix: a copy of the game without them, with
  # debug information in a form valgrind reads (clang 14 writes DWARF 5 by default, which
  # valgrind 3.19 cannot read).
  add_library(city_memcheck_flags INTERFACE)
  target_compile_options(city_memcheck_flags INTERFACE -gdwarf-4)
  city_add_layers(_plain city_memcheck_flags)
  add_executable(city_plain ${PROJECT_SOURCE_DIR}/src/app/main_cli.cpp)
  target_link_libraries(city_plain PRIVATE city_game_plain city_warnings)
  target_compile_options(city_plain PRIVATE -gdwarf-4)
  set(memcheck_city city_plain)
else()
  # The game as built.
  set(memcheck_city city)
endif()

set(memcheck_dir ${CMAKE_CURRENT_BINARY_DIR}/memcheck)
# Answers, one per line, with what each one does.
set(new_game_answers
    0 # not a start option
    1 # new game
    9 # not a grid size
    10
    1 5 "2 2" # a House, budget 150 - 50 = 100
    1 1 "2 3" # a Clinic next to it, 100 - 50 = 50
    1 3 "2 3" # a Silver Mine on the Clinic's cell: refused
    1 3 "3 2" # a Silver Mine next to the House, 50 - 50 = 0
    1 2 # a Hospital: not enough budget
    3 "2 2" # short information of the House
    3 "5 5" # of an empty cell
    4 "2 3" # long information of the Clinic
    4 "3 2" # of the Silver Mine
    5 6 7 7 7 5 # status, map, three turns, status
    2 "2 3" # demolish the Clinic
    2 "5 5" # nothing to demolish
    abc # not a number
    6 8 memcheck.sav # map, then save
    5 9) # status, quit
set(load_game_answers
    2 missing.sav # cannot be loaded: back to the start menu
    2 memcheck.sav
    5 6 # status (the same as before the save), map
    3 "2 2" 4 "3 2" # information
    7 5 # a turn, status
    1 5 "4 4" # a House
    8 memcheck-again.sav 9)
list(JOIN new_game_answers "\n" new_game_text)
list(JOIN load_game_answers "\n" load_game_text)
file(WRITE ${memcheck_dir}/new_game.in "${new_game_text}\n")
file(WRITE ${memcheck_dir}/load_game.in "${load_game_text}\n")

set(memcheck_script [=[
set -e
valgrind=$1
city=$2
rm -f memcheck.sav memcheck-again.sav ./*.out ./*.status
run() {
  "$valgrind" -q --error-exitcode=1 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all "$city" <"$1.in" >"$1.out"
}
run new_game
test -s memcheck.sav
run load_game
test -s memcheck-again.sav
grep -A6 '> Turn: ' new_game.out | tail -7 >saved.status
grep -m1 -A6 '> Turn: ' load_game.out >loaded.status
cat saved.status
cmp saved.status loaded.status
]=])
add_test(NAME memcheck.session
         COMMAND ${needs} valgrind=valgrind -- sh -c "${memcheck_script}" memcheck valgrind
                 $<TARGET_FILE:${memcheck_city}>
         WORKING_DIRECTORY ${memcheck_dir})
set_tests_properties(memcheck.session PROPERTIES LABELS "memcheck;valgrind" TIMEOUT 300)
