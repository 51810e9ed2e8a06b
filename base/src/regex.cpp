/*
 * Wraps PCRE2 behind `Pattern`: the constructor compiles, `find` runs one search, and
 * `replace_all` repeats `find` over the subject. A pattern that failed to compile holds no code
 * and simply never matches. Scratch memory for matching belongs to the calling thread, not to the
 * pattern.
 */
#include "dori/regex.hpp"

// Must come before the include: it selects the 8-bit functions, so lengths and offsets are counted
// in bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>

#include "dori/utf8.hpp"

namespace dori::regex {

struct Pattern::Code {
  pcre2_code* code = nullptr;
  std::uint32_t groups = 0;  // capture groups, the whole match not counted
  ~Code() { pcre2_code_free(code); }
};

namespace {

struct ContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
// Pair 0 is the whole match, so patterns with up to 15 groups use the shared data.
constexpr std::uint32_t kSharedPairs = 16;

struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

Pattern::Pattern(std::string_view text, Options options) {
  std::unique_ptr<pcre2_compile_context, ContextFree> context;
  if (options.line_feed) {
    context.reset(pcre2_compile_context_create(nullptr));
    if (!context) return;
    // Otherwise the line ending that "^", "$" and "." go by is the default PCRE2 was built with.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  }
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::uint32_t flags = options.multiline ? PCRE2_MULTILINE : 0;
  // PCRE2_MATCH_INVALID_UTF lets a subject with broken UTF-8 be searched instead of failing with
  // an error.
  if (options.utf) flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options.utf && options.ucp) flags |= PCRE2_UCP;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), flags, &error, &offset, context.get());
  if (code == nullptr) return;
  // Without JIT support the pattern is interpreted, with the same results.
  if (options.jit) (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  code_ = std::make_unique<Code>();
  code_->code = code;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &code_->groups);
}

// Defined here, where `Code` is complete and can be deleted.
Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

std::optional<Match> Pattern::find(std::string_view subject, std::size_t from) const {
  if (!code_ || from > subject.size()) return std::nullopt;
  // The match data of this thread, kept for the next search; a pattern
  // with more groups than it holds gets its own.
  thread_local const std::unique_ptr<pcre2_match_data, MatchDataFree> shared(
      pcre2_match_data_create(kSharedPairs, nullptr));
  std::unique_ptr<pcre2_match_data, MatchDataFree> own;
  pcre2_match_data* data = shared.get();
  const std::uint32_t groups = code_->groups;
  if (!data || groups + 1 > kSharedPairs) {
    own.reset(pcre2_match_data_create_from_pattern(code_->code, nullptr));
    data = own.get();
  }
  if (!data) return std::nullopt;
  const int found = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                                data, nullptr);
  // No match and a matching error, such as a reached match limit, give the same empty result.
  if (found <= 0) return std::nullopt;
  const PCRE2_SIZE* span = pcre2_get_ovector_pointer(data);
  // `found` is one more than the highest group that took part, so later groups keep the unset
  // value given here.
  std::vector<std::pair<std::size_t, std::size_t>> spans(groups + 1, {Match::kUnset, Match::kUnset});
  for (int g = 0; g < found; ++g) {
    if (span[2 * g] != PCRE2_UNSET) spans[g] = {span[2 * g], span[2 * g + 1]};
  }
  return Match(subject, std::move(spans));
}

// Each match is replaced by the text of `group`, or removed when there is none. With "x*" on
// "axb", the empty matches before "a" and "b" let those letters through and the "x" goes, giving
// "ab".
std::string Pattern::replace_all(std::string_view subject, std::optional<std::size_t> group) const {
  std::string out;
  std::size_t at = 0;       // copied up to here
  std::size_t search = 0;   // the next search starts here
  while (auto match = find(subject, search)) {
    out.append(subject.substr(at, match->begin() - at));
    if (group) out.append(match->group(*group));
    at = match->end();
    search = at;
    // An empty match would be found again at the same place forever, so the search has to step
    // forward.
    if (match->end() == match->begin()) {
      if (at == subject.size()) break;
      // Past one whole UTF-8 character, copied as it is.
      const std::size_t next = dori::utf8::char_end(subject, at + 1);
      out.append(subject.substr(at, next - at));
      at = search = next;
    }
  }
  out.append(subject.substr(std::min(at, subject.size())));
  return out;
}

}  // namespace dori::regex
