/*
 * Computes SHA-256 sums and keeps the text list that pairs each module path with a size and a sum.
 * Sha256Hex and FileSha256 both feed the local Sha256 class, which collects bytes into 64-byte
 * blocks and hands them to Blocks. That picks the processor's own rounds or the portable Block,
 * and both update the same eight state words in place. Parse fills a new map and puts it in place
 * only once the whole text has been accepted, while Format writes the line layout that Parse
 * reads.
 */
#include "Platform/ModuleManifest.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace platform {
namespace {

// The first line that is neither blank nor a '#' comment must equal this exactly, or Parse refuses
// the text.
constexpr std::string_view kSignature = "kovi5-modules 1";

// SHA-256 round constants, used by both implementations. The vector code loads them four at a
// time, so they must stay contiguous and in round order.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#if defined(__x86_64__) || defined(__i386__)
// Asked of the processor itself: not every compiler's built-in check knows the SHA extensions.
bool HasShaInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Both calls return 0 when the processor lacks the leaf asked for, so an older one ends as
    // false. SSE4.1 is required as well because the blends below use it.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1)) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

// The processor's own SHA-256 rounds: every program start sums tens of megabytes of modules, and the sanitized test
// build pays that in every one of its hundreds of starts. The state is kept as ABEF and CDGH, as the rounds want it.
[[gnu::target("sha,sse4.1")]] void BlocksWithShaInstructions(uint32_t* state, const uint8_t* p, size_t count)
{
    // Reverses the bytes inside each 32-bit lane, because SHA-256 reads its words big-endian: 61
    // 62 63 80 in memory becomes 0x61626380.
    const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The vector names here list the state words from the highest lane to the lowest. Loading a,
    // b, c, d puts a in the lowest lane, and the shuffle swaps neighbours to give c, d, a, b.
    const __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, p += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[4];
        // Sixteen groups of four rounds. w is a ring of the latest sixteen schedule words, and
        // from group 4 on each group overwrites the vector made four groups earlier.
        for (int group = 0; group < 16; ++group) {
            __m128i& words = w[group % 4];
            // Group 4, for example, makes words 16 to 19: msg1 combines words 0 to 4, the alignr
            // picks words 9 to 12, and msg2 adds the part that depends on words 14 onward.
            if (group < 4)
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * group)), bigEndian);
            else
                words = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(words, w[(group + 1) % 4]),
                                  _mm_alignr_epi8(w[(group + 3) % 4], w[(group + 2) % 4], 4)),
                    w[(group + 3) % 4]);
            __m128i k = _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * group)));
            // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed. It
            // lands in cdgh here, and the second call below swaps the roles back, so the names are
            // right again after four rounds.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
            // The instruction reads only the two low words of k, so the upper two are moved down
            // for the next two rounds.
            k = _mm_shuffle_epi32(k, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the reordering from the top, so the state is back in plain a to h order for Hex and
    // the next call.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

// A running sum: call Add as often as needed, then Hex once. Hex pads the same state, so the
// object cannot be continued or asked again afterwards.
class Sha256 {
public:
    void Add(const uint8_t* data, size_t size)
    {
        m_length += size;
        if (m_used > 0) {
            // Tops up a partly filled block first. With 60 bytes held and 10 arriving, 4 complete
            // the block and the other 6 are kept at the end of Add.
            const size_t take = std::min(size, sizeof m_block - m_used);
            std::memcpy(m_block + m_used, data, take);
            m_used += take;
            data += take;
            size -= take;
            // Without this return the code below would set m_used to 0 and lose the bytes gathered
            // so far.
            if (m_used < sizeof m_block) return;
            Blocks(m_block, 1);
            m_used = 0;
        }
        // Whole blocks straight from the caller's bytes, without a copy each.
        const size_t whole = size / sizeof m_block;
        if (whole > 0) Blocks(data, whole);
        data += whole * sizeof m_block;
        size -= whole * sizeof m_block;
        if (size > 0) std::memcpy(m_block, data, size);
        m_used = size;
    }
    std::string Hex()
    {
        // Taken before the padding, because Add counts the padding bytes in m_length too.
        const uint64_t bits = m_length * 8;
        const uint8_t one = 0x80, zero = 0;
        // Pads to 56 bytes so that the 8 length bytes fill the block exactly. A 3-byte message
        // gets 0x80 and 52 zeros; if more than 55 bytes are held, the zeros run on into another
        // block.
        Add(&one, 1);
        while (m_used != 56) Add(&zero, 1);
        uint8_t length[8];
        for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
        Add(length, 8);
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (uint32_t h : m_state)
            for (int shift = 28; shift >= 0; shift -= 4) out += digits[(h >> shift) & 15];
        return out;
    }

private:
    void Blocks(const uint8_t* p, size_t count)
    {
#if defined(__x86_64__) || defined(__i386__)
        // The processor is asked once, at the first block, and the answer holds for the rest of
        // the run.
        static const bool shaInstructions = HasShaInstructions();
        if (shaInstructions) return BlocksWithShaInstructions(m_state.data(), p, count);
#endif
        for (; count > 0; --count, p += sizeof m_block) Block(p);
    }

    void Block(const uint8_t* p)
    {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
        // Expands the 16 message words to 64, each built from the words 16, 15, 7 and 2 places
        // before it; unsigned wraparound is part of the algorithm.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4], f = m_state[5],
                 g = m_state[6], h = m_state[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const uint32_t add[8] = {a, b, c, d, e, f, g, h};
        // The rounds' result is added to the state from before the block, which chains one block
        // to the next.
        for (int i = 0; i < 8; ++i) m_state[i] += add[i];
    }

    std::array<uint32_t, 8> m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t m_block[64] = {};
    // Bytes waiting in m_block, 0 to 63 between calls to Add.
    size_t m_used = 0;
    uint64_t m_length = 0;
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

std::string Sha256Hex(std::span<const uint8_t> bytes)
{
    Sha256 sum;
    sum.Add(bytes.data(), bytes.size());
    return sum.Hex();
}

bool FileSha256(const std::filesystem::path& path, std::string& sum, uint64_t& size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Sha256 hash;
    std::vector<char> buffer(1 << 16);
    size = 0;
    // The last, short read sets the stream's fail state but still reports its bytes through
    // gcount, so they are summed before the loop ends.
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        hash.Add(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(n));
        size += uint64_t(n);
    }
    // Reaching the end of the file is normal here; only bad() marks a real read error. On that
    // path sum is untouched, but size already holds a partial count.
    if (in.bad()) return false;
    sum = hash.Hex();
    return true;
}

bool ModuleManifest::Parse(std::string_view text, std::string& error)
{
    std::map<std::string, Entry> entries;
    size_t lineNumber = 0, start = 0;
    bool haveSignature = false;
    auto fail = [&](const char* why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (!haveSignature) {
            if (line != kSignature) return fail("not a module manifest");
            haveSignature = true;
            continue;
        }
        // SIZE SUM PATH: the path runs to the end of the line and may hold blanks.
        const size_t firstBlank = line.find(' ');
        // At most 19 digits: 9999999999999999999 still fits in 64 bits, so the multiplication
        // below cannot overflow.
        if (firstBlank == std::string_view::npos || firstBlank == 0 || firstBlank > 19) return fail("bad size");
        uint64_t size = 0;
        for (char c : line.substr(0, firstBlank)) {
            if (c < '0' || c > '9') return fail("bad size");
            size = size * 10 + uint64_t(c - '0');
        }
        std::string_view rest = line.substr(firstBlank + 1);
        // 66 is 64 sum digits, one blank and at least one character of path.
        if (rest.size() < 66 || rest[64] != ' ') return fail("bad sum");
        for (char c : rest.substr(0, 64))
            if (!IsHexDigit(c)) return fail("bad sum");
        std::string_view path = rest.substr(65);
        // Any ".." is refused, even inside a name such as "a..b".
        if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) return fail("bad path");
        // When a path is listed twice, the later line wins.
        entries[std::string(path)] = Entry{size, std::string(rest.substr(0, 64))};
    }
    if (!haveSignature) return fail("not a module manifest");
    // Replaced only here, so a failed Parse leaves the earlier entries as they were.
    m_entries = std::move(entries);
    error.clear();
    return true;
}

std::string ModuleManifest::Format() const
{
    std::string out(kSignature);
    out += "\n# size, SHA-256 sum and path under the module folder of every code module the content build made\n";
    // The map is sorted by path, so equal entries give equal text whatever order they were added
    // in.
    for (const auto& [path, entry] : m_entries) out += std::to_string(entry.size) + " " + entry.sum + " " + path + "\n";
    return out;
}

// The pointer leads into the map: it survives Add, but a successful Parse makes it dangle.
const ModuleManifest::Entry* ModuleManifest::Find(const std::string& relativePath) const
{
    auto it = m_entries.find(relativePath);
    return it == m_entries.end() ? nullptr : &it->second;
}

} // namespace platform
