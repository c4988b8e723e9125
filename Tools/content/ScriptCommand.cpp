// kovi5-content scp-asm IN.txt OUT.scp / scp-dis IN.scp: animation scripts between our text form and .scp.
//
// Text form ('#' starts a comment; words are separated by blanks and line ends):
//   positions P  neutral N  nochange C  extra Q     the header words (any order, before the first action)
//   action [number A] start S end E [transition] [glue G] [dialog D] [elements K]
//   script WORD...                                  one script of the action above; may run over lines
//   through N                                       repeats the action above as every action up to number N,
//                                                   sharing its scripts (for runs of stand-ins)
// Words of a script are frame numbers (decimal or 0x hex) and verb names from the verb table, each verb followed
// by its arguments; "rand2 LOW HIGH" may stand for any number. Length word, startPos and endPos are added.
// "word N" puts any 32-bit number in place (an unknown verb, say).
// An action's number defaults to its place in the file. dialog defaults to 3 (no dialog turn).
// The output is loaded back through the engine before it is written.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Model/script/ScriptFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A word of the text form with the line it came from, counted from 1, so that errors can still
// name a line after the text has been split up.
struct Token {
    std::string text;
    int line;
};

// Accepts a number only if the whole word is used up, so "12x" fails. On failure out is left as it
// was. Base 0 lets the prefix choose the base, as in 0x1F.
bool ParseNumber(const std::string& s, int32_t& out)
{
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    // The range covers signed and unsigned 32-bit notation at once. The double cast below keeps
    // the bit pattern, so 0xFFFFFFFF is stored as -1.
    if (errno || *end || v < INT32_MIN || v > 0xFFFFFFFFLL) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// A one-pass parser over the token list. Run picks a handler by keyword, and each handler consumes
// its own words and appends to the output. Errors don't throw: the first one is kept in mError and
// the loops stop when they see it. An instance serves one Run, since mAt is not set back.
class Assembler {
public:
    explicit Assembler(std::vector<Token> tokens) : mTokens(std::move(tokens)) {}

    bool Run(ScriptFileData& out)
    {
        // Header words missing from the text keep these values, so noChange stays -1 unless given.
        // When Run returns false, out may be partly filled.
        out.header = ScriptHeader{0, 0, -1, 0};
        while (mAt < mTokens.size()) {
            const std::string& w = Next().text;
            if (w == "positions") out.header.positions = Number();
            else if (w == "neutral") out.header.neutral = Number();
            else if (w == "nochange") out.header.noChange = Number();
            else if (w == "extra") out.header.extraPositions = Number();
            else if (w == "action") Action(out);
            else if (w == "script") Script(out);
            else if (w == "through") Through(out);
            else Fail("unknown word \"" + w + "\"");
            if (!mError.empty()) return false;
        }
        return mError.empty();
    }
    const std::string& Error() const { return mError; }

private:
    const Token& Next() { return mTokens[mAt++]; }
    bool More() const { return mAt < mTokens.size(); }
    // Keeps the first message only, so a follow-on failure can't hide the cause. The line is that
    // of the last consumed token, so a handler should consume the offending word before it calls
    // this.
    void Fail(const std::string& what)
    {
        if (mError.empty())
            mError = "line " + std::to_string(mAt ? mTokens[mAt - 1].line : 0) + ": " + what;
    }
    // Returns 0 on failure as well, so a caller that acts on the value must check mError first. A
    // bad word is consumed too, which makes Fail report its line.
    int32_t Number()
    {
        int32_t v = 0;
        if (!More()) Fail("number expected at the end");
        else if (!ParseNumber(Next().text, v)) Fail("number expected, got \"" + mTokens[mAt - 1].text + "\"");
        return v;
    }
    void Action(ScriptFileData& out)
    {
        ActionRecord r;
        // The default number is the index the record is about to get: the first action is 0.
        r.action = static_cast<int32_t>(out.actions.size());
        r.dialogMode = 3;
        // Scripts are only ever appended to the pool, so the next script of this action will start
        // exactly here. A reader needs just this offset and scriptCount to find them all.
        r.poolOffset = static_cast<int32_t>(out.pool.size());
        bool haveStart = false, haveEnd = false;
        while (More() && mError.empty()) {
            const std::string& w = mTokens[mAt].text;
            if (w == "number") { ++mAt; r.action = Number(); }
            else if (w == "start") { ++mAt; r.startPos = Number(); haveStart = true; }
            else if (w == "end") { ++mAt; r.endPos = Number(); haveEnd = true; }
            else if (w == "glue") { ++mAt; r.glueBall = static_cast<int16_t>(Number()); }
            else if (w == "dialog") { ++mAt; r.dialogMode = static_cast<uint16_t>(Number()); }
            else if (w == "elements") { ++mAt; r.dialogElements = static_cast<uint16_t>(Number()); }
            else if (w == "transition") { ++mAt; r.transition = 1; }
            else break;
        }
        if (!haveStart || !haveEnd) Fail("action needs start and end");
        mRepeated = false;
        out.actions.push_back(r);
    }
    void Through(ScriptFileData& out)
    {
        const int32_t last = Number();
        if (!mError.empty()) return;
        if (out.actions.empty() || out.actions.back().scriptCount == 0 || mRepeated)
            return Fail("through needs an action with scripts");
        // This has to be a copy: push_back below may reallocate the vector and would leave a
        // reference dangling.
        const ActionRecord model = out.actions.back();
        // The loop numbers the copies by their index, so the model's number must equal its own
        // index for the run to be gapless.
        if (model.action != static_cast<int32_t>(out.actions.size()) - 1) return Fail("through after a numbered action");
        if (last < model.action) return Fail("through " + std::to_string(last) + " lies before the action");
        if (last >= kDownloadedActionBase) return Fail("through " + std::to_string(last) + " reaches the downloaded actions");
        // With action 4 as the last one, "through 7" appends 5, 6 and 7. Each copy keeps the
        // model's poolOffset and scriptCount, so no script words are duplicated. "through 4" adds
        // nothing but still closes the action.
        while (static_cast<int32_t>(out.actions.size()) <= last) {
            ActionRecord r = model;
            r.action = static_cast<int32_t>(out.actions.size());
            out.actions.push_back(r);
        }
        mRepeated = true;
    }
    // One argument: a number, or rand2 and its two bounds.
    void Argument(std::vector<int32_t>& words)
    {
        if (More() && mTokens[mAt].text == "rand2") {
            ++mAt;
            words.push_back(eVerbRand2);
            words.push_back(Number());
            words.push_back(Number());
        } else {
            words.push_back(Number());
        }
    }
    // Builds one script as length word, startPos, body, endPos, and appends it to the pool. The
    // words are gathered apart, because the length is known only at the end.
    void Script(ScriptFileData& out)
    {
        if (out.actions.empty()) return Fail("script before the first action");
        // The last record is now one of the copies, so a further script would be counted for that
        // one alone and not for the whole run.
        if (mRepeated) return Fail("script after through");
        std::vector<int32_t> words{0, eVerbStartPos};
        while (More() && mError.empty()) {
            const std::string& w = mTokens[mAt].text;
            // These words end the script and stay unconsumed for Run.
            if (w == "script" || w == "action" || w == "through") break;
            const int32_t verb = ScriptVerbByName(w.c_str());
            if (verb == eVerbStartPos || verb == eVerbEndPos) {
                ++mAt;
                Fail("startPos and endPos are added by the assembler");
            } else if (verb == eVerbRand2) {
                // The word is not skipped here, because Argument looks for it itself.
                Argument(words);
            } else if (w == "word") {
                ++mAt;
                words.push_back(Number());
            } else if (verb >= 0) {
                ++mAt;
                words.push_back(verb);
                for (int i = 0; i < ScriptVerbArgCount(verb) && mError.empty(); ++i) Argument(words);
            } else {
                int32_t v = Number();
                // Values from kScriptVerbBase up are the range of the verbs, so a plain frame
                // number must stay below it. Arguments are not held to this, as their place after
                // the verb tells what they are.
                if (mError.empty() && (v < 0 || v >= kScriptVerbBase)) Fail("frame number out of range (use word)");
                words.push_back(v);
            }
        }
        words.push_back(eVerbEndPos);
        // The length counts itself and both markers: "script 5 6" gives five words, so words[0] is
        // 5.
        words[0] = static_cast<int32_t>(words.size());
        out.pool.insert(out.pool.end(), words.begin(), words.end());
        out.actions.back().scriptCount++;
    }

    std::vector<Token> mTokens;
    size_t mAt = 0;
    // Set by Through and cleared by the next Action. While it is set, neither a script nor another
    // through is accepted.
    bool mRepeated = false;
    std::string mError;
};

// Cuts each line at '#' before splitting it, so the index comment that Disassemble prints after an
// action is ignored when the text is read back.
std::vector<Token> Tokenize(std::istream& in)
{
    std::vector<Token> tokens;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        for (std::string w; words >> w;) tokens.push_back({w, n});
    }
    return tokens;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Returns 2 for a wrong argument count, 1 for a failure and 0 on success, as Disassemble does.
int Assemble(const std::vector<std::string>& args)
{
    if (args.size() != 2) return 2;
    std::ifstream in(args[0]);
    if (!in) {
        std::fprintf(stderr, "scp-asm: cannot read %s\n", args[0].c_str());
        return 1;
    }
    Assembler a(Tokenize(in));
    ScriptFileData data;
    if (!a.Run(data)) {
        std::fprintf(stderr, "scp-asm: %s: %s\n", args[0].c_str(), a.Error().c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = WriteScriptFile(data);
    try {
        ScriptTables check;
        // Checked before anything is written, so a refused result leaves an existing output file
        // untouched.
        check.Load(bytes.data(), bytes.size(), args[1].c_str(), nullptr, 0, nullptr);
    } catch (ErrorType e) {
        std::fprintf(stderr, "scp-asm: the engine refuses the result (error %d)\n", static_cast<int>(e));
        return 1;
    }
    const std::string temp = args[1] + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "scp-asm: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), args[1].c_str()) != 0) {
        std::fprintf(stderr, "scp-asm: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

// Prints the script whose length word is at pool[at]. With at 20 and a length of 5, endPos is at
// 24 and the body is 22 and 23; the length and both markers are left out because Script adds them
// again.
void PrintScript(const std::vector<int32_t>& pool, int32_t at)
{
    const int32_t last = at + pool[at] - 1; // the endPos word
    std::string line = "  script";
    // Starts a new line before the text would pass 100 characters. A verb and its arguments come
    // in as one piece and so stay on one line.
    auto put = [&](const std::string& text) {
        if (line.size() + 1 + text.size() > 100) {
            std::printf("%s\n", line.c_str());
            line = "        ";
        }
        line += " " + text;
    };
    // Prints one item outside a verb's arguments and moves i past it, by one word or by three for
    // rand2.
    auto number = [&](int32_t& i) {
        if (pool[i] >= kScriptVerbBase && !FindScriptVerb(pool[i])) {
            put("word " + std::to_string(pool[i++]));
        } else if (pool[i] == eVerbRand2 && i + 2 < last) {
            put("rand2 " + std::to_string(pool[i + 1]) + " " + std::to_string(pool[i + 2]));
            i += 3;
        } else {
            put(std::to_string(pool[i++]));
        }
    };
    for (int32_t i = at + 2; i < last;) {
        const ScriptVerbInfo* v = FindScriptVerb(pool[i]);
        if (!v || pool[i] == eVerbRand2) {
            number(i);
            continue;
        }
        std::string text = v->name;
        ++i;
        // A rand2 counts as one argument though it takes three words. The test against last stops
        // at endPos when a script ends before its verb has all its arguments.
        for (int a = 0; a < v->argCount && i < last; ++a) {
            if (pool[i] == eVerbRand2 && i + 2 < last) {
                text += " rand2 " + std::to_string(pool[i + 1]) + " " + std::to_string(pool[i + 2]);
                i += 3;
            } else {
                text += ' ';
                text += std::to_string(pool[i++]);
            }
        }
        put(text);
    }
    std::printf("%s\n", line.c_str());
}

int Disassemble(const std::vector<std::string>& args)
{
    if (args.size() != 1) return 2;
    std::vector<uint8_t> bytes;
    if (!ReadFile(args[0], bytes)) {
        std::fprintf(stderr, "scp-dis: cannot read %s\n", args[0].c_str());
        return 1;
    }
    ScriptFileData data;
    try {
        data = ParseScriptFile(bytes.data(), bytes.size(), args[0].c_str());
        // Parsing and the trial load both come before the first line of output, so a refused file
        // prints nothing to stdout.
        ScriptTables check;
        check.Load(bytes.data(), bytes.size(), args[0].c_str(), nullptr, 0, nullptr);
    } catch (ErrorType e) {
        std::fprintf(stderr, "scp-dis: %s refused (error %d)\n", args[0].c_str(), static_cast<int>(e));
        return 1;
    }
    const ScriptHeader& h = data.header;
    std::printf("positions %d neutral %d nochange %d extra %d\n", h.positions, h.neutral, h.noChange,
                h.extraPositions);
    for (size_t i = 0; i < data.actions.size(); ++i) {
        const ActionRecord& r = data.actions[i];
        std::printf("\naction");
        // The number and the dialog mode are printed only where they differ from what Action fills
        // in by itself.
        if (r.action != static_cast<int32_t>(i)) std::printf(" number %d", r.action);
        std::printf(" start %d end %d", r.startPos, r.endPos);
        if (r.transition) std::printf(" transition");
        if (r.glueBall != -1) std::printf(" glue %d", r.glueBall);
        if (r.dialogMode != 3) std::printf(" dialog %d", r.dialogMode);
        if (r.dialogElements) std::printf(" elements %d", r.dialogElements);
        std::printf("  # %zu\n", i);
        int32_t at = r.poolOffset;
        for (int32_t s = 0; s < r.scriptCount; ++s) {
            PrintScript(data.pool, at);
            // The length word leads to the action's next script. Actions that share scripts each
            // print them in full, so assembling that text stores a separate copy for each.
            at += data.pool[at];
        }
    }
    return 0;
}

ContentCommand g_scpAsm("scp-asm", "IN.txt OUT.scp  assemble animation scripts from our text form", Assemble);
ContentCommand g_scpDis("scp-dis", "IN.scp          print animation scripts in the text form", Disassemble);

} // namespace
