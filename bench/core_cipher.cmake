# RC4 and MD5 are measured beside OpenSSL's implementations in the same run.
find_package(OpenSSL REQUIRED)
target_link_libraries(bench_${stem} PRIVATE OpenSSL::Crypto)
