# cmake -DOBJDUMP=... -DFILE=... [-DEXPORTS=a,b] [-DALLOWED_DLLS=x.dll,y.dll]
#       [-DSAME_AS=<file> [-DWINDRES=...]] -P check_pe.cmake
# Checks with objdump that FILE is a PE32+ x86-64 image, exports each name of
# EXPORTS under exactly that name, and imports from Windows system DLLs and
# ALLOWED_DLLS only: so it runs on a bare Windows beside its own DLLs. With
# SAME_AS, FILE exports and imports exactly what that file does, and with
# WINDRES holds the same resources, as windres reads them back.
cmake_minimum_required(VERSION 3.25)

foreach(var OBJDUMP FILE)
  if(NOT ${var})
    message(FATAL_ERROR "check_pe.cmake: ${var} not given")
  endif()
endforeach()

# pe_dump(<file> <dump> <exports> <imports>): objdump's report of the file,
# its export names and the DLLs it imports from.
function(pe_dump file dump_out exports_out imports_out)
  execute_process(COMMAND ${OBJDUMP} -p ${file} RESULT_VARIABLE status OUTPUT_VARIABLE dump
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${file}: objdump failed: ${error}")
  endif()
  # Export names are the rows of the name pointer table that follows its title.
  set(exported "")
  string(FIND "${dump}" "[Ordinal/Name Pointer] Table\n" start)
  if(start GREATER_EQUAL 0)
    string(SUBSTRING "${dump}" ${start} -1 table)
    string(FIND "${table}" "\n\n" end)
    string(SUBSTRING "${table}" 0 ${end} table)
    string(REGEX MATCHALL "\n[ \t]+\\[ *[0-9]+\\] [^\n]+" rows "${table}")
    foreach(row IN LISTS rows)
      string(REGEX REPLACE "^\n[ \t]+\\[ *[0-9]+\\] " "" symbol "${row}")
      list(APPEND exported "${symbol}")
    endforeach()
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
  set(imported "")
  foreach(line IN LISTS import_lines)
    string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    list(APPEND imported "${dll}")
  endforeach()
  set(${dump_out} "${dump}" PARENT_SCOPE)
  set(${exports_out} "${exported}" PARENT_SCOPE)
  set(${imports_out} "${imported}" PARENT_SCOPE)
endfunction()

pe_dump(${FILE} dump exported imports)
get_filename_component(name ${FILE} NAME)

string(REPLACE "," ";" EXPORTS "${EXPORTS}")
string(REPLACE "," ";" ALLOWED_DLLS "${ALLOWED_DLLS}")

set(problems "")
if(NOT dump MATCHES "file format pei-x86-64")
  list(APPEND problems "not a PE32+ x86-64 image")
endif()

foreach(symbol IN LISTS EXPORTS)
  if(NOT symbol IN_LIST exported)
    list(APPEND problems "does not export '${symbol}'")
  endif()
endforeach()

# The run-times (msvcrt, the universal CRT) and the system's own libraries.
set(system_dlls kernel32.dll msvcrt.dll ucrtbase.dll ntdll.dll user32.dll advapi32.dll
                shell32.dll ole32.dll ws2_32.dll version.dll)
string(TOLOWER "${ALLOWED_DLLS}" allowed)
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls AND NOT lower IN_LIST allowed
     AND NOT lower MATCHES "^api-ms-win-")
    list(APPEND problems "imports from '${dll}', which a player's Windows does not have")
  endif()
endforeach()

if(SAME_AS)
  pe_dump(${SAME_AS} other_dump other_exported other_imports)
  foreach(kind exported imports)
    set(mine ${${kind}})
    set(theirs ${other_${kind}})
    list(SORT mine)
    list(SORT theirs)
    if(NOT mine STREQUAL theirs)
      list(APPEND problems "${kind} [${mine}], but ${SAME_AS} has [${theirs}]")
    endif()
  endforeach()
  if(WINDRES)
    foreach(file FILE SAME_AS)
      execute_process(COMMAND ${WINDRES} -i ${${file}} -J coff -O rc
                      RESULT_VARIABLE status OUTPUT_VARIABLE resources_${file} ERROR_VARIABLE error)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${${file}}: windres cannot read its resources: ${error}")
      endif()
    endforeach()
    if(NOT resources_FILE STREQUAL resources_SAME_AS)
      list(APPEND problems "its resources differ from those of ${SAME_AS}:\n${resources_FILE}")
    endif()
  endif()
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${name}:\n  ${text}")
endif()
list(LENGTH exported count)
message(STATUS "${name}: PE32+ x86-64, ${count} exports, imports from ${imports}")
