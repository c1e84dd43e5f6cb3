# Sources compiled alone in batched (unity) builds: their file-local names
# clash with those of another file of the same target. Paths are relative to
# the project's root.
set(KX_UNITY_ALONE
  src/boolean/bdd_paths.cpp
  src/check/conflict_core_set.cpp
  src/check/sat_problem.cpp
  src/graph/scc_ordering.cpp
  src/veliq/veliq_normalise.cpp
  src/veliq/veliq_type_rules.cpp
  tests/boolean/literal_test.cpp
  tests/boolean/sat_solver_test.cpp
  tests/check/conflict_core_test.cpp
  tests/check/normalcy_checker_test.cpp
  tests/check/reachability_soundness_test.cpp
  tests/check/stg_signal_literals_test.cpp
  tests/driver/input_loading_test.cpp
  tests/driver/kelvix_reduction_test.cpp
  tests/driver/kelvix_resolve_loop_test.cpp
  tests/driver/kelvix_run_test.cpp
  tests/driver/synthesis_run_test.cpp
  tests/encode/merged_encoding_test.cpp
  tests/formats/mp_reader_test.cpp
  tests/formats/stg_check_test.cpp
  tests/formats/xml_stream_test.cpp
  tests/logic/gate_library_test.cpp
  tests/model/net_test.cpp
  tests/model/stack_set_ops_test.cpp
  tests/resolve/choice_test.cpp
  tests/resolve/cost_terms_test.cpp
  tests/resolve/insertion_apply_test.cpp
  tests/resolve/instances_test.cpp
  tests/resolve/resolution_task_test.cpp
  tests/resolve/reunfold_test.cpp
  tests/resolve/signal_lock_test.cpp
  tests/synth/decomposition_evaluation_test.cpp
  tests/synth/synthesis_records_test.cpp
  tests/unfold/stg_builder.cpp
  tests/veliq/veliq_printer_test.cpp
)

# kx_unity_alone(<target>)
# Keeps the listed sources of <target> out of its batches.
function(kx_unity_alone target)
  if(NOT KX_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  foreach(src ${srcs})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel IN_LIST KX_UNITY_ALONE)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# kx_translation_units(<target> <variable>)
# Sets <variable> to the number of translation units <target> compiles: its
# batches and the sources kept out of them.
function(kx_translation_units target variable)
  get_target_property(srcs ${target} SOURCES)
  list(LENGTH srcs count)
  if(KX_UNITY)
    set(alone 0)
    foreach(src ${srcs})
      get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
      if(skip)
        math(EXPR alone "${alone} + 1")
      endif()
    endforeach()
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    if(NOT batch OR batch LESS 1)
      set(batch ${count})  # one batch of everything
    endif()
    math(EXPR count "(${count} - ${alone} + ${batch} - 1) / ${batch} + ${alone}")
  endif()
  set(${variable} ${count} PARENT_SCOPE)
endfunction()
