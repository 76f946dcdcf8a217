#!/usr/bin/env bash
# Builds the system's own sources as a freestanding 16-bit program would be
# built, and checks that they need nothing but the seam: no C++ runtime, no C
# library, no global constructors.
set -euo pipefail
root="$1"
compiler="${CXX16:-g++}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

if ! echo 'int main(){}' | "$compiler" -m16 -x c++ -ffreestanding -nostdlib -c - -o "$out/probe.o" 2>/dev/null ||
   ! echo '#include <cstdint>' | "$compiler" -m16 -x c++ -ffreestanding -c - -o "$out/probe2.o" 2>/dev/null; then
    echo "no 16-bit compiler here (g++-multilib); skipping"
    exit 77
fi

flags=(-std=c++20 -m16 -march=i386 -Os -fno-pic -ffreestanding -fno-exceptions -fno-rtti -nostdlib
       -fno-asynchronous-unwind-tables -fno-threadsafe-statics -Wall -Wextra -Werror -I"$root")
objects=()
for source in "$root"/resident/*.cpp "$root"/screen/*.cpp "$root"/message/*.cpp "$root"/cmdline/*.cpp; do
    object="$out/$(basename "$(dirname "$source")")_$(basename "$source").o"
    "$compiler" "${flags[@]}" -c "$source" -o "$object"
    objects+=("$object")
done
ld -m elf_i386 -r -o "$out/system.o" "${objects[@]}"

undefined="$(nm -u -C "$out/system.o" | awk '{print $2}' | grep -v '^platform::' || true)"
if [ -n "$undefined" ]; then
    echo "the system needs more than the seam:"
    echo "$undefined"
    exit 1
fi
if objdump -h "$out/system.o" | grep -qE '\.(init_array|ctors)'; then
    echo "the system has global constructors"
    exit 1
fi
size "$out/system.o"
echo "the system builds freestanding for a 16-bit target and needs only the seam"
