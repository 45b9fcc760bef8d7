# Mutants: the shipped plugin built from its own sources with one text of
# one source replaced, a fault in its rules that keeps every promise of the
# loading contract (on Windows its version resource too). The copy is made when CMake configures, and a text no
# longer found in the source stops the configuration, so that a mutant
# never quietly builds as the shipped plugin.
#
# zanquil_mutant(<name> <source> <text> <replacement>) makes the module
# flawed_<name>, which zanquil_test_modules can name like any other.
function(zanquil_mutant name source text replacement)
  set(plugin ${PROJECT_SOURCE_DIR}/ZanquilPlugin)
  file(READ ${plugin}/${source} original)
  string(FIND "${original}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "mutant ${name}: '${text}' is no longer in ZanquilPlugin/${source}")
  endif()
  string(REPLACE "${text}" "${replacement}" mutated "${original}")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/mutant_${name})
  file(CONFIGURE OUTPUT ${dir}/${source} CONTENT "${mutated}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${plugin}/${source})

  # The shipped plugin's other sources, its version resource among them.
  get_target_property(shipped ZanquilPlugin SOURCES)
  set(sources "")
  foreach(file IN LISTS shipped)
    if(NOT IS_ABSOLUTE ${file})
      set(file ${plugin}/${file})
    endif()
    if(NOT file STREQUAL ${plugin}/${source})
      list(APPEND sources ${file})
    endif()
  endforeach()
  set(target flawed_${name})
  add_library(${target} MODULE ${sources} ${dir}/${source})
  # Built as the shipped plugin is: its flags, definitions, headers and
  # libraries, and the plugin's folder for the copy's own #includes.
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
    get_target_property(value ZanquilPlugin ${property})
    if(value)
      set_property(TARGET ${target} PROPERTY ${property} ${value})
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${plugin})
endfunction()

# With overtime on, the regular end asks a lead of three goals, not two:
# at a score to win of 3, 3:1 plays on.
zanquil_mutant(lead_of_three goal_referee.cpp
  "lead >= overtimeGoalDifference" "lead > overtimeGoalDifference")

# The gate opens on a marker that is there but no bool, whatever it holds.
zanquil_mutant(gate_on_any_marker activation_gate.cpp
  "marker && marker->IsBool() && marker->GetBool()"
  "marker && (!marker->IsBool() || marker->GetBool())")

# Overtime ends at a lead of two or more, not two alone: a lead written
# wider during overtime ends it at the next goal.
zanquil_mutant(overtime_lead_of_three goal_referee.cpp
  "inOvertime && lead == overtimeGoalDifference" "inOvertime && lead >= overtimeGoalDifference")
