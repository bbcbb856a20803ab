# Writes the web engine's import stubs (see platform/gtk/gtk_engine_library.h) for the C functions
# that the engine's libraries export: for each, a function of the same name that jumps through
# a table, whose entry first leads to a stub that has the library loaded and the function
# resolved, then continues to it with the caller's arguments untouched.
#   cmake -DLIBRARIES=<file|...> -DPREFIXES=<prefix|...> -DPROCESSOR=<x86_64|aarch64>
#         (PREFIXES is a regular expression's alternation: webkit_|jsc_)
#         -DOUTPUT=<file.s> -P engine_imports.cmake
# The first library is the one the program loads; the others are among its dependencies, so
# that one handle finds every function.

string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
set(names)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND nm -D --defined-only --format=posix ${library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm could not read ${library}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(line IN LISTS symbols)
    # "name T address size": functions only; the program refers to no data of the engine's.
    if(line MATCHES "^((${PREFIXES})[A-Za-z0-9_]*) [Ti] ")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "no function of ${LIBRARIES} starts with ${PREFIXES}")
endif()

list(GET LIBRARIES 0 loaded)
execute_process(COMMAND readelf -d ${loaded} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
  message(FATAL_ERROR "readelf found no soname in ${loaded}")
endif()
set(soname ${CMAKE_MATCH_1})

# The libraries it needs, in the order the program loads them one by one so that it holds the
# dynamic loader for one library at a time: the reverse of ldd's, each after those it needs.
execute_process(COMMAND ldd ${loaded} OUTPUT_VARIABLE needed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd could not read ${loaded}")
endif()
string(REPLACE "\n" ";" needed "${needed}")
set(dependencies "")
foreach(line IN LISTS needed)
  if(line MATCHES "^[ \t]*([^ \t]+) => /")
    string(PREPEND dependencies "\t.asciz \"${CMAKE_MATCH_1}\"\n")
  endif()
endforeach()

if(PROCESSOR STREQUAL "x86_64")
  # The index rides on the stack; every register that can carry an argument is kept. The call
  # frame information lets debuggers and profilers see through to the caller.
  set(common [=[
.Lkelvarin_engine_lazy:
	.cfi_startproc
	.cfi_def_cfa %rsp, 16
	pushq %rbp
	.cfi_def_cfa_offset 24
	.cfi_offset %rbp, -24
	movq %rsp, %rbp
	.cfi_def_cfa_register %rbp
	pushq %rdi
	pushq %rsi
	pushq %rdx
	pushq %rcx
	pushq %r8
	pushq %r9
	pushq %rax
	subq $128, %rsp
	movdqu %xmm0, 0(%rsp)
	movdqu %xmm1, 16(%rsp)
	movdqu %xmm2, 32(%rsp)
	movdqu %xmm3, 48(%rsp)
	movdqu %xmm4, 64(%rsp)
	movdqu %xmm5, 80(%rsp)
	movdqu %xmm6, 96(%rsp)
	movdqu %xmm7, 112(%rsp)
	movq 8(%rbp), %rdi
	call kelvarin_engine_resolve
	movq %rax, %r11
	movdqu 0(%rsp), %xmm0
	movdqu 16(%rsp), %xmm1
	movdqu 32(%rsp), %xmm2
	movdqu 48(%rsp), %xmm3
	movdqu 64(%rsp), %xmm4
	movdqu 80(%rsp), %xmm5
	movdqu 96(%rsp), %xmm6
	movdqu 112(%rsp), %xmm7
	addq $128, %rsp
	popq %rax
	popq %r9
	popq %r8
	popq %rcx
	popq %rdx
	popq %rsi
	popq %rdi
	popq %rbp
	.cfi_def_cfa %rsp, 16
	addq $8, %rsp
	.cfi_def_cfa_offset 8
	jmp *%r11
	.cfi_endproc
]=])
  set(stub_template [=[
	.globl @NAME@
	.hidden @NAME@
	.type @NAME@, @function
@NAME@:
	jmp *kelvarin_engine_imports+@OFFSET@(%rip)
	.size @NAME@, .-@NAME@
.Lkelvarin_engine_lazy_@INDEX@:
	pushq $@INDEX@
	jmp .Lkelvarin_engine_lazy
]=])
elseif(PROCESSOR STREQUAL "aarch64")
  # The index rides in x17, the second intra-procedure-call register, which no argument uses.
  set(common [=[
.Lkelvarin_engine_lazy:
	.cfi_startproc
	stp x29, x30, [sp, #-16]!
	.cfi_def_cfa_offset 16
	.cfi_offset x29, -16
	.cfi_offset x30, -8
	mov x29, sp
	.cfi_def_cfa_register x29
	sub sp, sp, #208
	stp x0, x1, [sp, #0]
	stp x2, x3, [sp, #16]
	stp x4, x5, [sp, #32]
	stp x6, x7, [sp, #48]
	str x8, [sp, #64]
	stp q0, q1, [sp, #80]
	stp q2, q3, [sp, #112]
	stp q4, q5, [sp, #144]
	stp q6, q7, [sp, #176]
	mov x0, x17
	bl kelvarin_engine_resolve
	mov x16, x0
	ldp x0, x1, [sp, #0]
	ldp x2, x3, [sp, #16]
	ldp x4, x5, [sp, #32]
	ldp x6, x7, [sp, #48]
	ldr x8, [sp, #64]
	ldp q0, q1, [sp, #80]
	ldp q2, q3, [sp, #112]
	ldp q4, q5, [sp, #144]
	ldp q6, q7, [sp, #176]
	add sp, sp, #208
	ldp x29, x30, [sp], #16
	.cfi_def_cfa sp, 0
	.cfi_restore x29
	.cfi_restore x30
	br x16
	.cfi_endproc
]=])
  set(stub_template [=[
	.globl @NAME@
	.hidden @NAME@
	.type @NAME@, %function
@NAME@:
	adrp x16, kelvarin_engine_imports+@OFFSET@
	ldr x16, [x16, #:lo12:kelvarin_engine_imports+@OFFSET@]
	br x16
	.size @NAME@, .-@NAME@
.Lkelvarin_engine_lazy_@INDEX@:
	movz x17, #@INDEX_LOW@
	movk x17, #@INDEX_HIGH@, lsl #16
	b .Lkelvarin_engine_lazy
]=])
else()
  message(FATAL_ERROR "no import stubs for ${PROCESSOR}")
endif()

set(text "")
set(table "")
set(name_table "")
set(strings "")
set(index 0)
foreach(name IN LISTS names)
  math(EXPR offset "${index} * 8")
  math(EXPR INDEX_LOW "${index} & 65535")
  math(EXPR INDEX_HIGH "${index} >> 16")
  set(NAME ${name})
  set(OFFSET ${offset})
  set(INDEX ${index})
  string(CONFIGURE "${stub_template}" stub @ONLY)
  string(APPEND text "${stub}")
  string(APPEND table "\t.8byte .Lkelvarin_engine_lazy_${index}\n")
  string(APPEND name_table "\t.8byte .Lkelvarin_engine_name_${index}\n")
  string(APPEND strings ".Lkelvarin_engine_name_${index}:\n\t.asciz \"${name}\"\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.new "\
/* Generated by cmake/engine_imports.cmake from ${LIBRARIES}. */
	.text
${text}${common}
	.data
	.balign 8
	.globl kelvarin_engine_imports
	.hidden kelvarin_engine_imports
kelvarin_engine_imports:
${table}
	.section .rodata
${strings}
	.globl kelvarin_engine_library
	.hidden kelvarin_engine_library
kelvarin_engine_library:
	.asciz \"${soname}\"
	.globl kelvarin_engine_dependencies
	.hidden kelvarin_engine_dependencies
kelvarin_engine_dependencies:
${dependencies}	.byte 0
	.section .data.rel.ro
	.balign 8
	.globl kelvarin_engine_import_names
	.hidden kelvarin_engine_import_names
kelvarin_engine_import_names:
${name_table}
	.section .note.GNU-stack,\"\",%progbits
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
