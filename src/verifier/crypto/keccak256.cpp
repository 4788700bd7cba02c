/*
 * Implements Keccak-256 as a sponge over 25 64-bit lanes. keccak256 absorbs the input in 136-byte
 * blocks; absorbBlock XORs each block into the first 17 lanes and runs the 24-round keccakF1600
 * permutation. The tail goes into a zeroed block padded with 0x01 after the data and 0x80 in its
 * last byte. The digest is the first 32 state bytes, read lane by lane from the low end.
 */
#include "verifier/crypto/keccak256.h"

#include <array>
#include <cstdint>

namespace qvn {
namespace {

constexpr int kRateBytes = 136;
constexpr int kRounds = 24;

constexpr std::array<std::uint64_t, kRounds> kRoundConstants = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808aULL, 0x8000000080008000ULL,
    0x000000000000808bULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008aULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000aULL,
    0x000000008000808bULL, 0x800000000000008bULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800aULL, 0x800000008000000aULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL,
};

// Rotation offsets and lane order of the combined rho and pi steps.
constexpr std::array<int, 24> kRho = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                      27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};
constexpr std::array<int, 24> kPi = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                     15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};

using State = std::array<std::uint64_t, 25>;

constexpr std::uint64_t rotl(std::uint64_t x, int n) {
    // n is always 1 to 63 here, from kRho or the theta step's 1, so neither shift reaches 64.
    return (x << n) | (x >> (64 - n));
}

void keccakF1600(State &a) {
    for (int round = 0; round < kRounds; ++round) {
        std::uint64_t c[5];
        for (int x = 0; x < 5; ++x)
            c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        for (int x = 0; x < 5; ++x) {
            // d is the parity of the column to the left XOR the parity of the column to the right
            // rotated by one, and it is XORed into all five lanes of column x.
            const std::uint64_t d = c[(x + 4) % 5] ^ rotl(c[(x + 1) % 5], 1);
            for (int y = 0; y < 25; y += 5)
                a[y + x] ^= d;
        }
        std::uint64_t carried = a[1];
        // Starting from lane 1, each lane in kPi order receives the previous lane rotated by the
        // matching kRho offset. Lane 0 is never moved, which is why both tables hold 24 entries.
        for (int i = 0; i < 24; ++i) {
            const std::uint64_t next = a[kPi[i]];
            a[kPi[i]] = rotl(carried, kRho[i]);
            carried = next;
        }
        for (int y = 0; y < 25; y += 5) {
            const std::uint64_t row[5] = {a[y], a[y + 1], a[y + 2], a[y + 3], a[y + 4]};
            for (int x = 0; x < 5; ++x)
                a[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
        }
        a[0] ^= kRoundConstants[round];
    }
}

// XORs one rate-sized block (little-endian lanes) into the state.
void absorbBlock(State &state, const unsigned char *block) {
    for (int lane = 0; lane < kRateBytes / 8; ++lane) {
        std::uint64_t value = 0;
        for (int b = 7; b >= 0; --b)
            value = (value << 8) | block[lane * 8 + b];
        state[lane] ^= value;
    }
    keccakF1600(state);
}

} // namespace

QByteArray keccak256(QByteArrayView bytes) {
    State state{};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype remaining = bytes.size();
    for (; remaining >= kRateBytes; remaining -= kRateBytes, data += kRateBytes)
        absorbBlock(state, data);

    unsigned char last[kRateBytes] = {};
    for (qsizetype i = 0; i < remaining; ++i)
        last[i] = data[i];
    // remaining is always below 136, so the index is in range. A 135-byte tail puts both pad bits
    // in one byte, giving 0x81. Empty input or a multiple of 136 still gets a whole padding block.
    last[remaining] ^= 0x01;
    last[kRateBytes - 1] ^= 0x80;
    absorbBlock(state, last);

    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 32; ++i)
        digest[i] = char((state[i / 8] >> (8 * (i % 8))) & 0xFF);
    return digest;
}

} // namespace qvn
