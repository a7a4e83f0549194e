#pragma once

#include <cstdint>
#include <random>
#include <vector>

// Bytes like compiled x86-64 code: common instructions of function bodies, with their operand
// bytes, in a random but fixed order. The program's own code would change with every build.
inline std::vector<uint8_t> MachineCode(size_t count, uint32_t seed)
{
    static const std::vector<std::vector<int>> INSTRUCTIONS = {
        {0x55},                                // push rbp
        {0x48, 0x89, 0xE5},                    // mov rbp, rsp
        {0x48, 0x83, 0xEC, -1},                // sub rsp, imm8
        {0x48, 0x8B, 0x45, -1},                // mov rax, [rbp+disp8]
        {0x48, 0x89, 0x45, -1},                // mov [rbp+disp8], rax
        {0x8B, 0x55, -1},                      // mov edx, [rbp+disp8]
        {0x89, 0xC7},                          // mov edi, eax
        {0x48, 0x8D, 0x3D, -1, -1, 0x00, 0x00}, // lea rdi, [rip+disp32]
        {0xE8, -1, -1, 0xFF, 0xFF},            // call rel32
        {0x85, 0xC0},                          // test eax, eax
        {0x74, -1},                            // je rel8
        {0x75, -1},                            // jne rel8
        {0x0F, 0x84, -1, -1, 0x00, 0x00},      // je rel32
        {0x31, 0xC0},                          // xor eax, eax
        {0x48, 0x01, 0xD0},                    // add rax, rdx
        {0x41, 0x57},                          // push r15
        {0x41, 0x5F},                          // pop r15
        {0x0F, 0x1F, 0x44, 0x00, 0x00},        // nop
        {0xC9},                                // leave
        {0xC3},                                // ret
        {0xB8, -1, 0x00, 0x00, 0x00},          // mov eax, imm32
        {0x48, 0x8B, 0x04, 0xC5, -1, -1, 0x40, 0x00}, // mov rax, [rax*8+disp32]
        {0x66, 0x0F, 0x6F, 0x05, -1, -1, 0x00, 0x00}, // movdqa xmm0, [rip+disp32]
        {0xF3, 0x0F, 0x10, 0x45, -1},          // movss xmm0, [rbp+disp8]
    };
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes;
    while (bytes.size() < count)
        for (const int b : INSTRUCTIONS[generator() % INSTRUCTIONS.size()])
            bytes.push_back(static_cast<uint8_t>(b < 0 ? generator() : static_cast<uint32_t>(b)));
    bytes.resize(count);
    return bytes;
}
