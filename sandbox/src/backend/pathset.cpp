/*
 * Decides which paths a sandbox may read and write, given a list of block and unblock rules.
 * `classify` turns the rules into a `PathSet`, checks each requested path against it, and reduces
 * what is left to canonical read and write lists without overlaps. Paths are compared name by
 * name, not as text, and rules are matched without regard to letter case. Rule order matters,
 * because a later rule covering a path overrides an earlier one.
 */
#include "dori/sandbox/backend/pathset.hpp"

#include <algorithm>
#include <array>

#include "dori/ascii.hpp"

namespace modrinth_sandbox::backend::pathset {
namespace {

// `diagnostic` uses the level as an index, so this order must follow the values of `Level`.
constexpr std::array<std::string_view, 6> kLevelNames = {"HardBlock",      "HardBlockWrite", "SoftBlock",
                                                         "SoftBlockWrite", "Unblock",        "UnblockRead"};

// Rules are matched in lower case, so on a file system that ignores case another spelling of a
// blocked name is still caught.
fs::path lower(const fs::path& path) { return fs::path(dori::ascii::lower(path.native())); }

fs::path join(const std::vector<std::string>& parts, std::size_t count) {
  fs::path out;
  for (std::size_t i = 0; i < count; ++i) out /= parts[i];
  return out;
}

bool is_root(const std::string& part) { return part == "/"; }

// Blocked places below the home folder: credentials, shell histories,
// browsers, chat programs and other launchers' account files.
constexpr std::array<std::string_view, 55> kHomeBlocked = {
    ".aws", ".azure", ".bash_history", ".bash_login", ".bash_logout", ".bash_profile", ".bashrc",
    ".cargo/config.toml", ".cargo/credentials.toml", ".config/BraveSoftware", ".config/chromium", ".config/discord",
    ".config/discordcanary", ".config/discorddevelopment", ".config/discordptb", ".config/gcloud", ".config/gh",
    ".config/google-chrome", ".config/google-chrome-beta", ".config/google-chrome-unstable",
    ".config/microsoft-edge", ".config/mozilla", ".config/opera", ".config/vivaldi", ".config/yandex-browser",
    ".docker", ".git-credentials", ".gitconfig", ".gnupg", ".gradle/gradle.properties", ".gradle/init.d", ".kube",
    ".local/share/PrismLauncher/accounts.json", ".local/share/TelegramDesktop",
    ".lunarclient/settings/game/accounts.json", ".m2/settings.xml", ".mozilla", ".netrc", ".npmrc",
    ".password-store", ".profile", ".pypirc", ".ssh", ".thunderbird", ".var/app/com.discordapp.Discord",
    ".var/app/com.google.Chrome", ".var/app/org.mozilla.firefox",
    ".var/app/org.prismlauncher.PrismLauncher/data/PrismLauncher/accounts.json", ".zprofile", ".zsh_history",
    ".zshenv", ".zshrc", "_netrc", "snap/discord", "snap/firefox"};

constexpr std::array<std::string_view, 4> kMinecraftAccounts = {
    "launcher_accounts.json", "launcher_accounts_microsoft_store.json", "launcher_msa_credentials.bin",
    "launcher_msa_credentials_microsoft_store.bin"};

// Relative to the Library folder in the home folder, which `blocked_paths` puts in front.
constexpr std::array<std::string_view, 25> kLibraryBlocked = {
    "Application Support/BraveSoftware", "Application Support/Chromium", "Application Support/Firefox",
    "Application Support/Google/Chrome", "Application Support/Google/Chrome Beta",
    "Application Support/Google/Chrome Canary", "Application Support/Google/Chrome Dev",
    "Application Support/Microsoft Edge", "Application Support/Microsoft Edge Beta",
    "Application Support/Microsoft Edge Canary", "Application Support/Microsoft Edge Dev",
    "Application Support/PrismLauncher/accounts.json", "Application Support/Telegram Desktop",
    "Application Support/Vivaldi", "Application Support/Yandex/YandexBrowser",
    "Application Support/com.operasoftware.Opera", "Application Support/com.operasoftware.OperaGX",
    "Application Support/discord", "Application Support/discordcanary", "Application Support/discorddevelopment",
    "Application Support/discordptb", "Cookies", "Keychains", "Safari", "Thunderbird"};

}  // namespace

std::string PathRule::diagnostic() const {
  std::string out(kLevelNames[static_cast<std::size_t>(level)]);
  out += "(\"";
  // Quotes and backslashes are escaped, so a name with a quote in it still shows where the path
  // ends.
  for (char c : path.native()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\")";
}

// Splits by text alone, without looking at the disk: "/a/./b/" becomes "/", "a", "b". A ".." is
// kept, since what it means depends on links.
std::vector<std::string> components(const fs::path& path) {
  std::vector<std::string> out;
  for (const fs::path& part : path) {
    const std::string& name = part.native();
    if (name.empty() || (name == "." && !out.empty())) continue;
    out.push_back(name);
  }
  return out;
}

// True also for the path itself. Whole names are compared, so "/a" holds "/a/b" but not "/ab".
bool holds(const fs::path& dir, const fs::path& path) {
  const auto outer = components(dir);
  const auto inner = components(path);
  return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// This order puts a folder directly before its contents: "/a", "/a/b", "/a-b". Plain text order
// would put "/a-b" between them, and `SortedPaths` relies on that not happening.
bool component_less(const fs::path& a, const fs::path& b) { return components(a) < components(b); }

bool component_equal(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

// Resolves links even when the end of the path does not exist yet. If /home/u is a link to /data/u
// and "new" is missing, /home/u/new/x gives /data/u/new/x: names are popped until the rest
// resolves, then put back.
std::optional<fs::path> resolve_path(const fs::path& path) {
  std::vector<std::string> parts = components(path);
  std::vector<std::string> below;  // popped names, innermost first
  for (;;) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(join(parts, parts.size()), ec);
    if (!ec && !parts.empty()) {
      fs::path out = canonical;
      for (auto it = below.rbegin(); it != below.rend(); ++it) {
        // Above a name that does not exist, ".." has no definite target, so the path counts as
        // unresolvable.
        if (*it == "." || *it == "..") return std::nullopt;
        out /= *it;
      }
      return out;
    }
    // Nothing is left to shorten: either the root itself failed or a relative path ran out of
    // names.
    if (parts.empty() || is_root(parts.back())) return std::nullopt;
    below.push_back(parts.back());
    parts.pop_back();
  }
}

void PathSet::add(PathRule rule) {
  if (rule.path.empty()) return;
  Entry entry;
  entry.given = lower(rule.path);
  const auto resolved = resolve_path(rule.path);
  // `match` is the path with links resolved, `given` the path as written. Both are kept when they
  // differ, so that a rule on a link works for the link's own place too.
  entry.match = resolved ? lower(*resolved) : *entry.given;
  if (component_equal(*entry.given, entry.match)) entry.given.reset();
  entry.rule = std::move(rule);
  entries_.push_back(std::move(entry));
}

// Gives an error when the path must not be exposed, true when it may be written, and false when it
// may only be read.
dori::Result<bool> PathSet::check_expose(const fs::path& path) const {
  const auto resolved = resolve_path(path);
  if (!resolved) return dori::Error("unable to resolve path " + path.string());
  const fs::path r = lower(*resolved);
  const fs::path g = lower(path);

  const Entry* deciding = nullptr;
  // Both run from 0 (free) over 1 (soft) to 2 (hard), and each covering rule overwrites them in
  // order. HardBlock on /a followed by UnblockRead on /a/b leaves block 0 and write 2 for /a/b, so
  // it is read-only.
  int block = 0;
  int write = 0;
  bool inner_write_block = false;
  for (const Entry& e : entries_) {
    const bool inside = holds(r, e.match) || (e.given && (holds(r, *e.given) || holds(g, *e.given)));
    // Tested before `inside`, so a rule on exactly this path counts as covering it.
    if (holds(e.match, r)) {
      switch (e.rule.level) {
        case Level::HardBlock: block = 2, write = 2, deciding = &e; break;
        case Level::HardBlockWrite: write = 2; break;
        case Level::SoftBlock: block = 1, write = 1, deciding = &e; break;
        case Level::SoftBlockWrite: write = 1; break;
        case Level::Unblock: block = 0, write = 0, deciding = &e; break;
        case Level::UnblockRead: block = 0, deciding = &e; break;
      }
    } else if (inside) {
      switch (e.rule.level) {
        case Level::HardBlock:
        case Level::SoftBlock:
          // A soft block refuses here too: exposing the outer folder would expose the blocked path
          // without anyone having asked for it.
          return dori::Error("refusing to expose " + path.string() +
                             " since it contains a blocked path: " + e.rule.diagnostic());
        case Level::HardBlockWrite:
        case Level::SoftBlockWrite: inner_write_block = true; break;
        case Level::Unblock:
        case Level::UnblockRead: break;
      }
    }
  }
  // A covering soft block (1) passes, because the path was asked for by name; only a hard one
  // refuses.
  if (deciding != nullptr && block == 2)
    return dori::Error("refusing to expose " + path.string() + " since it's blocked: " + deciding->rule.diagnostic());
  // A write block somewhere inside makes the whole path read-only, since the answer holds for all
  // of it.
  return write < 2 && !inner_write_block;
}

std::size_t SortedPaths::lower_bound(const fs::path& path) const {
  return static_cast<std::size_t>(std::lower_bound(paths_.begin(), paths_.end(), path, component_less) -
                                  paths_.begin());
}

// Keeps the list sorted with no path inside another. Given {/a/b, /a/c, /d}, adding /a replaces
// the first two and gives {/a, /d}.
void SortedPaths::insert(const fs::path& path) {
  const std::size_t at = lower_bound(path);
  if (at < paths_.size() && component_equal(paths_[at], path)) return;
  // Only the path just before can hold the new one: a folder sorts ahead of its contents, and no
  // contents of it are in the list.
  if (at > 0 && holds(paths_[at - 1], path)) return;
  std::size_t end = at;
  while (end < paths_.size() && holds(path, paths_[end])) ++end;
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(at), paths_.begin() + static_cast<std::ptrdiff_t>(end));
  paths_.insert(paths_.begin() + static_cast<std::ptrdiff_t>(at), path);
}

void sort_unique(std::vector<fs::path>& paths) {
  // A stable sort keeps the first given spelling when two are equal, such as "/a/" and "/a".
  std::stable_sort(paths.begin(), paths.end(), component_less);
  paths.erase(std::unique(paths.begin(), paths.end(), component_equal), paths.end());
}

ReadWriteSets split_read_write(const std::vector<fs::path>& readable, const std::vector<fs::path>& writable) {
  ReadWriteSets out;
  // Writable paths go in first, so that their spelling stays when a readable one is equal. With /a
  // readable and /a/b writable, `all` is {/a} and `writable` is {/a/b}.
  for (const auto& p : writable) out.all.insert(p);
  for (const auto& p : readable) out.all.insert(p);
  for (const auto& p : writable) out.writable.insert(p);
  return out;
}

// Makes the folders on a search path unwritable, so that a sandboxed program cannot plant commands
// there for others to run. Empty and relative pieces are skipped.
std::vector<PathRule> write_protect_search_path(std::string_view search_path, const std::optional<fs::path>& keep) {
  std::vector<PathRule> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = search_path.find(':', from);
    const std::string_view piece = search_path.substr(from, colon == std::string_view::npos ? colon : colon - from);
    if (!piece.empty() && piece.front() == '/') {
      const auto resolved = resolve_path(fs::path(piece));
      // The root alone is one component and is left out; a rule on it would cover every path.
      if (resolved && components(*resolved).size() > 1) {
        // Folders that contain `keep` get no rule. The comparison is with a resolved path in lower
        // case, so `keep` has to come in that form.
        if (!keep || !holds(lower(*resolved), *keep)) out.push_back({Level::SoftBlockWrite, fs::path(piece)});
      }
    }
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  return out;
}

// Lists Linux and macOS places alike; a rule for a place that does not exist blocks nothing real.
std::vector<PathRule> blocked_paths(const fs::path& home) {
  std::vector<PathRule> out;
  for (auto rel : kHomeBlocked) out.push_back({Level::HardBlock, home / rel});
  const fs::path minecraft = home / "Library/Application Support/minecraft";
  for (auto rel : kMinecraftAccounts) out.push_back({Level::HardBlock, minecraft / rel});
  for (auto rel : kLibraryBlocked) out.push_back({Level::HardBlock, home / "Library" / rel});
  // Programs listed in this folder start at login, so it may be read but never written.
  out.push_back({Level::HardBlockWrite, home / "Library/LaunchAgents"});
  return out;
}

// Readable paths are settled before writable ones, and each accepted path joins the rules, so the
// checks that follow take it into account.
dori::Result<Exposure> classify(const std::vector<PathRule>& rules, std::vector<fs::path> readable,
                                std::vector<fs::path> writable) {
  PathSet set;
  for (const auto& rule : rules) set.add(rule);

  sort_unique(readable);
  SortedPaths minimal;
  for (const auto& p : readable) minimal.insert(p);
  std::vector<fs::path> read_list = minimal.paths();
  for (const auto& p : read_list) {
    // An unresolvable path needs no check, because the canonical step at the end drops it.
    if (!resolve_path(p)) continue;
    if (auto allowed = set.check_expose(p); !allowed) return allowed.error();
    set.add({Level::UnblockRead, p});
  }

  sort_unique(writable);
  std::vector<fs::path> write_list;
  for (auto& p : writable) {
    // A path asked for as writable but under a write block is not refused; it moves to the
    // readable list.
    bool can_write = true;
    if (resolve_path(p)) {
      auto allowed = set.check_expose(p);
      if (!allowed) return allowed.error();
      can_write = *allowed;
      set.add({can_write ? Level::Unblock : Level::UnblockRead, p});
    }
    (can_write ? write_list : read_list).push_back(std::move(p));
  }

  const ReadWriteSets sets = split_read_write(read_list, write_list);
  const auto& writable_set = sets.writable.paths();
  Exposure out;
  for (const auto& p : sets.all.paths()) {
    const std::size_t at = sets.writable.lower_bound(p);
    // Whatever equals or lies inside a writable path is already readable through it. With /a
    // writable and /a/b readable, only /a comes out, as writable.
    if (at < writable_set.size() && component_equal(writable_set[at], p)) continue;
    if (at > 0 && holds(writable_set[at - 1], p)) continue;
    std::error_code ec;
    // Paths that do not exist fail here and are left out without an error, as nothing could be
    // bound for them.
    fs::path canonical = fs::canonical(p, ec);
    if (!ec) out.read.push_back(std::move(canonical));
  }
  for (const auto& p : writable_set) {
    std::error_code ec;
    fs::path canonical = fs::canonical(p, ec);
    if (!ec) out.write.push_back(std::move(canonical));
  }
  return out;
}

}  // namespace modrinth_sandbox::backend::pathset
