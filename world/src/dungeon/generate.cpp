// The dungeon builder. Every draw below comes from one stream in a fixed
// order, so that a seed and an index give the same dungeon to everyone:
// the order of the draws is part of the contract, down to the draws whose
// result a later test throws away.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dori/world/dungeon/dungeon.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/java.hpp"

namespace dori_world::dungeon {
namespace {

// Fills the dungeon with wall, then cuts and furnishes it in stages that depend on each other.
// maze links a grid of rooms and leaves edges_ and degree_; carve opens the rooms and turns edges_
// into doorways and shafts, noting shaft_columns; room then furnishes each room but the
// entrance's, using shaft_columns and the tiles already placed to decide what fits. The stages
// write to one Dungeon and draw from one random_, so moving a stage can change both the tiles it
// sees and the draws after it. Rows count downwards.
constexpr std::uint8_t kAir = 0;
constexpr std::uint8_t kTorch = 11;
constexpr std::uint8_t kKeyFragment = 15;
constexpr std::uint8_t kPlatform = 19;
constexpr std::uint8_t kSpikes = 20;
constexpr std::uint8_t kLava = 21;
constexpr std::uint8_t kSealedDoor = 22;
constexpr std::uint8_t kLever = 23;
constexpr std::uint8_t kRune = 25;
constexpr std::uint8_t kChest = 27;
constexpr std::uint8_t kCrumbling = 29;
constexpr std::uint8_t kGate = 30;
constexpr std::uint8_t kTrap = 31;
constexpr std::uint8_t kBrazier = 44;
constexpr std::uint8_t kCrate = 46;
constexpr std::uint8_t kPlate = 47;
constexpr std::uint8_t kTablet = 48;

constexpr std::int32_t kCols = 5;
constexpr std::int32_t kRows = 3;
// Puzzle rooms by kind: levers, runes, key fragments, crates, braziers,
// tablets.
constexpr std::array<std::int32_t, 6> kPuzzleRooms = {3, 1, 3, 1, 4, 1};

struct Edge {
  std::int32_t c0;
  std::int32_t r0;
  std::int32_t c1;
  std::int32_t r1;
};

struct Room {
  std::int32_t c;
  std::int32_t r;
  std::int32_t degree;
};

class Builder {
 public:
  Builder(Dungeon& d, std::int64_t seed, std::uint64_t index)
      : d_(d),
        random_(static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) * 31 + index * 7919 + 5)),
        wall_(static_cast<std::uint8_t>(d.wall_tile())) {}

  void run();

 private:
  std::int32_t next(std::int32_t n) { return random_.next_int_bounded(n); }
  bool boolean() { return random_.next_boolean(); }
  void set(std::int32_t x, std::int32_t y, std::uint8_t t) {
    if (d_.inside(x, y)) d_.tiles[static_cast<std::size_t>(x + kWidth * y)] = t;
  }
  std::uint32_t get(std::int32_t x, std::int32_t y) const { return d_.get(x, y); }
  bool empty(std::int32_t x, std::int32_t y) const { return d_.inside(x, y) && get(x, y) == kAir; }
  // Into empty cells only.
  void fill(std::int32_t x, std::int32_t y, std::uint8_t t) {
    if (empty(x, y)) set(x, y, t);
  }
  // Columns are recorded without a row, so a shaft in one row of rooms keeps features out of that
  // column in the others too.
  bool shaft(std::int32_t x) const { return d_.shaft_columns.contains(x); }
  // Strictly between the room's fourth column and its nineteenth.
  static bool within(std::int32_t x0, std::int32_t x) { return x0 + 3 < x && x < x0 + 18; }

  void maze(std::int32_t r0);
  void carve();
  void boss_arena();
  void room(std::int32_t g, const Room& room);
  std::int32_t feature(std::int32_t g, std::int32_t x0, std::int32_t y0);
  void ledges(std::int32_t x0, std::int32_t y0);
  void puzzle(std::int32_t x0, std::int32_t y0);
  void trap(std::int32_t x0, std::int32_t y0);
  void spawn(std::int32_t x0, std::int32_t y0);

  Dungeon& d_;
  java::SplittableRandom random_;
  std::uint8_t wall_;
  std::int32_t puzzle_rooms_ = 0;
  std::array<std::int32_t, kCols * kRows> degree_{};
  std::vector<Edge> edges_;
};

// Walks the grid depth first from the entrance room, adding an edge only into an unvisited room,
// so the 15 rooms end up joined by 14 edges and each can be reached.
void Builder::maze(std::int32_t r0) {
  std::array<bool, kCols * kRows> visited{};
  const auto at = [](std::int32_t c, std::int32_t r) { return static_cast<std::size_t>(c * kRows + r); };
  std::vector<std::pair<std::int32_t, std::int32_t>> stack{{0, r0}};
  visited[at(0, r0)] = true;
  while (!stack.empty()) {
    const auto [c, r] = stack.back();
    std::array<std::pair<std::int32_t, std::int32_t>, 4> open{};
    std::int32_t n = 0;
    const auto consider = [&](std::int32_t nc, std::int32_t nr) {
      if (!visited[at(nc, nr)]) open[static_cast<std::size_t>(n++)] = {nc, nr};
    };
    // The order right, left, down, up is what the drawn number indexes, so swapping two of these
    // lines would change the maze for the same seed.
    if (c + 1 < kCols) consider(c + 1, r);
    if (c >= 1) consider(c - 1, r);
    if (r + 1 < kRows) consider(c, r + 1);
    if (r >= 1) consider(c, r - 1);
    // A room with no unvisited neighbour is left without a draw; one with a single choice still
    // calls next(1).
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const auto [nc, nr] = open[static_cast<std::size_t>(next(n))];
    visited[at(nc, nr)] = true;
    edges_.push_back({c, r, nc, nr});
    ++degree_[at(c, r)];
    ++degree_[at(nc, nr)];
    stack.emplace_back(nc, nr);
  }
  // Two extra sideways links can make loops. They may repeat an edge already there, which only
  // clears the same cells again, and they leave degree_ alone, so the later sort counts the maze's
  // own edges.
  for (int i = 0; i < 2; ++i) {
    const std::int32_t col = next(4);
    const std::int32_t row = next(3);
    edges_.push_back({col, row, col + 1, row});
  }
}

void Builder::carve() {
  for (std::int32_t c = 0; c < kCols; ++c) {
    for (std::int32_t r = 0; r < kRows; ++r) {
      // A room's cell of the grid is 22 by 12 and its outer ring stays wall: c = 1, r = 2 opens x
      // 23 to 42 and y 25 to 34.
      for (std::int32_t x = 22 * c + 1; x <= 22 * c + 20; ++x) {
        for (std::int32_t y = 12 * r + 1; y <= 12 * r + 10; ++y) set(x, y, kAir);
      }
    }
  }
  for (const Edge& e : edges_) {
    const std::int32_t c = std::min(e.c0, e.c1);
    const std::int32_t y0 = 12 * std::min(e.r0, e.r1);
    if (e.r0 == e.r1) {
      // Neighbouring rooms are parted by two wall columns, and the doorway must cut both, three
      // rows high above the floor.
      for (const std::int32_t x : {22 * c + 21, 22 * c + 22}) {
        for (std::int32_t y = y0 + 8; y <= y0 + 10; ++y) set(x, y, kAir);
      }
      continue;
    }
    const std::int32_t base = 22 * c + 5 + next(10);
    // The marked columns reach one past the platforms on each side: base 5 puts platforms on 5 to
    // 8 and marks 4 to 9.
    for (std::int32_t x = base - 1; x <= base + 4; ++x) d_.shaft_columns.insert(x);
    for (std::int32_t x = base; x <= base + 2; ++x) {
      set(x, y0 + 11, kPlatform);
      set(x, y0 + 12, kAir);
      set(x + 1, y0 + 21, kPlatform);
      set(x, y0 + 19, kPlatform);
      set(x + 1, y0 + 17, kPlatform);
      set(x, y0 + 15, kPlatform);
      set(x + 1, y0 + 13, kPlatform);
    }
  }
}

void Builder::boss_arena() {
  // The grid's rooms end at x = 109, so the arena lies to their right; the sealed cells at 109 and
  // 110 fill both walls between it and the bottom right room.
  for (std::int32_t x = 111; x <= 144; ++x) {
    for (std::int32_t y = 21; y <= 34; ++y) set(x, y, kAir);
  }
  for (const auto& [x, y] : {std::pair{109, 32}, {110, 32}, {109, 33}, {110, 33}, {109, 34}, {110, 34}}) {
    set(x, y, kSealedDoor);
    d_.door_cells.push_back({x, y, 0});
  }
  for (std::int32_t x = 115; x <= 120; ++x) set(x, 30, kPlatform);
  for (std::int32_t x = 135; x <= 140; ++x) set(x, 30, kPlatform);
  for (std::int32_t x = 124; x <= 130; ++x) set(x, 26, kPlatform);
  set(112, 23, kTorch);
  set(143, 23, kTorch);
  d_.boss_x = (111 + 144) * 0.5 + 0.5;
  d_.boss_y = 34 + 1 - 0.001;
}

std::int32_t Builder::feature(std::int32_t g, std::int32_t x0, std::int32_t y0) {
  const std::uint8_t kind = d_.kind;
  // These kinds lay their puzzle along the room's floor, so the room gets no feature, and next(6)
  // is not drawn for it.
  if (g < puzzle_rooms_ && (kind == 1 || kind == 3 || kind == 5)) return 0;
  const std::int32_t f = next(6);
  const bool spire = d_.theme == 2;
  switch (f) {
    case 1:
      for (std::int32_t p = 0; p < 3; ++p) {
        const std::int32_t x = x0 + 6 + 5 * p + next(2);
        // The column offset is already drawn here, but a skipped pillar never draws its coin, so
        // the number of draws depends on where the shafts are.
        if (shaft(x) || shaft(x + 1) || !(x0 + 3 < x && x + 1 < x0 + 18)) continue;
        const bool hanging = boolean();
        for (const std::int32_t column : {x, x + 1}) {
          // A hanging pillar leaves the three rows above the floor free; a standing one fills just
          // those three.
          for (std::int32_t y = hanging ? y0 + 1 : y0 + 8; y <= (hanging ? y0 + 7 : y0 + 10); ++y) set(column, y, wall_);
        }
      }
      break;
    case 2: {
      const std::int32_t a = next(3);
      const std::int32_t b = next(4);
      const std::int32_t left = x0 + 8 + a;
      // left + 6 + b is never below x0 + 14, so right is x0 + 14 whatever b is; b must still be
      // drawn to keep the stream in step.
      const std::int32_t right = std::min(x0 + 14, left + 6 + b);
      for (std::int32_t x = x0 + 5; x <= x0 + 16; ++x) {
        if (shaft(x)) continue;
        if (x < left || x > right) {
          set(x, y0 + 10, wall_);
          set(x, y0 + 9, wall_);
        } else {
          set(x, y0 + 9, kAir);
          set(x, y0 + 10, d_.theme == 1 ? kLava : kSpikes);
        }
      }
      for (std::int32_t x = left + 1; x <= right - 1; x += 3) {
        set(x, y0 + 6, kPlatform);
        set(x + 1, y0 + 6, spire ? kCrumbling : kPlatform);
      }
      set(x0 + 4 + next(5), y0 + 3, kTorch);
      break;
    }
    case 3: {
      for (int mound = 0; mound < 3; ++mound) {
        const std::int32_t dx0 = next(10);
        const std::int32_t h = next(3);
        const std::int32_t cx = x0 + 6 + dx0;
        for (std::int32_t dx = -(h + 1); dx <= h + 1; ++dx) {
          const std::int32_t m = cx + dx;
          if (shaft(m) || !within(x0, m) || std::abs(dx) > h) continue;
          // A mound loses one row per column from its middle: h = 2 stands three high at cx and
          // one high at cx - 2 and cx + 2.
          for (std::int32_t y = y0 + 10 - h + std::abs(dx); y <= y0 + 10; ++y) set(m, y, wall_);
        }
      }
      const std::int32_t s = x0 + 7 + next(8);
      for (std::int32_t column = s; column <= s + 2; ++column) {
        if (shaft(column) || !within(x0, column)) continue;
        set(column, y0 + 1, wall_);
        const bool hanging = boolean();
        set(column, y0 + 2, hanging ? wall_ : kAir);
      }
      break;
    }
    case 4: {
      const std::uint8_t board = spire ? kCrumbling : kPlatform;
      for (std::int32_t x = x0 + 5; x <= x0 + 8; ++x) fill(x, y0 + 8, board);
      for (std::int32_t x = x0 + 13; x <= x0 + 16; ++x) fill(x, y0 + 6, board);
      for (std::int32_t x = x0 + 5; x <= x0 + 8; ++x) fill(x, y0 + 4, board);
      if (empty(x0 + 15, y0 + 2) && boolean()) {
        set(x0 + 15, y0 + 2, kChest);
        set(x0 + 15, y0 + 3, kPlatform);
      }
      break;
    }
    case 5:
      for (const std::int32_t x : {x0 + 4, x0 + 8, x0 + 12, x0 + 16}) {
        set(x, y0 + 4, kTorch);
        set(x, y0 + 5, kPlatform);
      }
      break;
    default: break;
  }
  return f;
}

void Builder::ledges(std::int32_t x0, std::int32_t y0) {
  const std::int32_t count = next(2) + 1;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t dy = next(3);
    const std::int32_t dx = next(12);
    const std::int32_t len = next(4);
    // Only theme 2 draws this coin; putting boolean() first would shift the stream for the other
    // themes.
    const bool crumbly = d_.theme == 2 && boolean();
    for (std::int32_t x = x0 + 3 + dx; x < x0 + 3 + dx + 4 + len; ++x) fill(x, y0 + 7 - dy, crumbly ? kCrumbling : kPlatform);
  }
  set(x0 + 4 + next(5), y0 + 3, kTorch);
  set(x0 + 17 - next(5), y0 + 3, kTorch);
}

void Builder::puzzle(std::int32_t x0, std::int32_t y0) {
  switch (d_.kind) {
    case 0:
    case 4: {
      const std::int32_t x = x0 + 6 + next(10);
      // floor_at gives -1 when it finds no standing place, and the lowest open row is used then.
      std::int32_t y = floor_at(d_, x, y0 + 10);
      if (y < 1) y = y0 + 10;
      set(x, y, d_.kind == 0 ? kLever : kBrazier);
      d_.puzzle_cells.push_back({x, y});
      break;
    }
    case 1: {
      std::array<std::int32_t, 4> a = {0, 1, 2, 3};
      // A Fisher-Yates shuffle from the last place down: draws 0, 0, 0 turn 0 1 2 3 into 1 2 3 0.
      std::swap(a[3], a[static_cast<std::size_t>(next(4))]);
      std::swap(a[2], a[static_cast<std::size_t>(next(3))]);
      std::swap(a[1], a[static_cast<std::size_t>(next(2))]);
      d_.rune_order = a;
      for (const std::int32_t x : {x0 + 4, x0 + 8, x0 + 12, x0 + 16}) {
        set(x, y0 + 10, kRune);
        d_.puzzle_cells.push_back({x, y0 + 10});
      }
      break;
    }
    case 2: {
      const std::int32_t x = x0 + 6 + next(10);
      set(x, y0 + 6, kKeyFragment);
      for (const std::int32_t px : {x - 1, x, x + 1}) set(px, y0 + 7, kPlatform);
      d_.puzzle_cells.push_back({x, y0 + 6});
      break;
    }
    case 3: {
      const std::int32_t e = next(2);
      for (std::int32_t i = 0; i < e + 2; ++i) {
        set(x0 + 5 + 3 * i, y0 + 11, kPlate);
        d_.puzzle_cells.push_back({x0 + 5 + 3 * i, y0 + 11});
      }
      // This loop and the crate on the ledge below give as many crates as plates: e = 0 has plates
      // at x0 + 5 and x0 + 8, crates at x0 + 16 and x0 + 10.
      for (std::int32_t k = 0; k <= e; ++k) set(x0 + 16 - 2 * k, y0 + 10, kCrate);
      const std::int32_t k = e + 1;
      for (std::int32_t x = x0 - 2 * k + 11; x <= x0 - 2 * k + 14; ++x) {
        set(x, y0 + 9, wall_);
        set(x, y0 + 10, wall_);
      }
      set(x0 + 12 - 2 * k, y0 + 8, kCrate);
      break;
    }
    default:
      for (const std::int32_t x : {x0 + 5, x0 + 9, x0 + 13, x0 + 17}) {
        set(x, y0 + 10, static_cast<std::uint8_t>(kTablet + next(4)));
        d_.puzzle_cells.push_back({x, y0 + 10});
      }
      break;
  }
}

void Builder::trap(std::int32_t x0, std::int32_t y0) {
  const std::int32_t x = x0 + 5 + next(12);
  switch (d_.theme) {
    case 0: {
      for (std::int32_t c = x; c <= x + 2; ++c) fill(c, y0 + 10, kSpikes);
      const bool left = boolean();
      const std::int32_t tx = left ? x0 : x0 + 21;
      // Only untouched wall takes the trap. A doorway spans rows y0 + 8 to y0 + 10, so on an open
      // side this cell is no longer 16 and nothing is placed. The 1 or -1 points into the room.
      if (get(tx, y0 + 9) == 16) {
        set(tx, y0 + 9, kTrap);
        d_.traps.push_back({tx, y0 + 9, left ? 1 : -1, 0});
      }
      break;
    }
    case 1: {
      for (std::int32_t c = x; c <= x + 2; ++c) {
        if (get(c, y0 + 11) == 17 && empty(c, y0 + 10)) set(c, y0 + 11, kLava);
      }
      const std::int32_t tx = x0 + 4 + next(16);
      if (get(tx, y0 + 11) == 17 && empty(tx, y0 + 10)) {
        set(tx, y0 + 11, kTrap);
        d_.traps.push_back({tx, y0 + 11, 0, -1});
      }
      break;
    }
    default: {
      if (get(x, y0 + 11) == 18 && get(x + 1, y0 + 11) == 18) {
        set(x, y0 + 11, kSpikes);
        set(x + 1, y0 + 11, kSpikes);
      }
      const bool left = boolean();
      const std::int32_t tx = left ? x0 : x0 + 21;
      if (get(tx, y0 + 4) == 18) {
        set(tx, y0 + 4, kTrap);
        d_.traps.push_back({tx, y0 + 4, left ? 1 : -1, 0});
      }
      break;
    }
  }
}

void Builder::spawn(std::int32_t x0, std::int32_t y0) {
  const std::int32_t x = x0 + 4 + next(14);
  std::int32_t y = 0;
  // y becomes the row of the solid tile, one below the empty cell. If no row fits it stays 0, and
  // the spawn is recorded with its last draw all the same.
  for (std::int32_t yy = y0 + 4; yy <= y0 + 11; ++yy) {
    if (empty(x, yy) && items::item(get(x, yy + 1)).solid) {
      y = yy + 1;
      break;
    }
  }
  d_.spawns.push_back({x, y, next(2)});
}

void Builder::room(std::int32_t g, const Room& r) {
  const std::int32_t x0 = 22 * r.c;
  const std::int32_t y0 = 12 * r.r;
  const bool puzzle_room = g < puzzle_rooms_;
  // The feature comes first because the chest, trap and spawn steps look at the tiles it leaves.
  const std::int32_t f = feature(g, x0, y0);
  if (f == 0 || f == 1 || f == 5) ledges(x0, y0);
  if (puzzle_room) {
    puzzle(x0, y0);
  } else if (g < puzzle_rooms_ + 4) {
    const std::int32_t x = x0 + 5 + next(12);
    const std::int32_t y = floor_at(d_, x, y0 + 10);
    if (y >= 1) set(x, y, kChest);
  }
  if (!(puzzle_room && (d_.kind == 1 || d_.kind == 3 || d_.kind == 5))) trap(x0, y0);
  spawn(x0, y0);
  spawn(x0, y0);
}

void Builder::run() {
  d_.kind = static_cast<std::uint8_t>(next(6));
  d_.tiles.assign(static_cast<std::size_t>(kWidth * kHeight), wall_);
  const std::int32_t r0 = next(3);
  maze(r0);
  carve();
  boss_arena();
  d_.entrance_x = 7;
  d_.entrance_y = 12 * r0 + 11;
  set(d_.entrance_gate().x, d_.entrance_gate().y, kGate);

  std::vector<Room> rooms;
  for (std::int32_t c = 0; c < kCols; ++c) {
    for (std::int32_t r = 0; r < kRows; ++r) {
      // Leaving out the entrance room makes 14 rooms, the count that the 13 and 14 in the hint's
      // draw rely on.
      if (c == 0 && r == r0) continue;
      rooms.push_back({c, r, degree_[static_cast<std::size_t>(c * kRows + r)]});
    }
  }
  // The shuffle runs on its own generator, so it costs the main stream one long however many
  // numbers it uses.
  java::Random shuffler(random_.next_long());
  shuffler.shuffle(rooms);
  // Rooms with the fewest maze edges come first and so get the puzzles and chests. The sort must
  // be stable: it keeps the shuffled order among equal degrees, which an unstable sort could
  // change between libraries.
  std::stable_sort(rooms.begin(), rooms.end(), [](const Room& a, const Room& b) { return a.degree < b.degree; });
  puzzle_rooms_ = kPuzzleRooms[d_.kind];
  for (std::size_t g = 0; g < rooms.size(); ++g) room(static_cast<std::int32_t>(g), rooms[g]);

  d_.hint_x = -100;
  d_.hint_y = 0;
  if (d_.kind == 1) {
    // With one rune room, j is 0 to 12 and the index 1 to 13, so the hint avoids the rune room at
    // index 0.
    const std::int32_t j = next(std::max(1, 14 - puzzle_rooms_));
    const Room& r = rooms[static_cast<std::size_t>(std::min(13, j + puzzle_rooms_))];
    d_.hint_x = 22 * r.c + 4 + next(10);
    d_.hint_y = 12 * r.r + 3;
  } else if (d_.kind == 5) {
    for (std::int32_t& face : d_.code) face = next(4);
    d_.code_x = 103;
    d_.code_y = 27;
  }
  set(5, (12 * r0) | 3, kTorch);
  set(15, (12 * r0) | 3, kTorch);
}

}  // namespace

// Returns the highest row from y - 6 to y + 1 that is empty with a solid tile beneath, or -1. A
// builder call with y0 + 10 searches y0 + 4 to y0 + 11, so a solid tile higher up wins over the
// room's floor.
std::int32_t floor_at(const Dungeon& d, std::int32_t x, std::int32_t y) {
  if (x < 0 || x >= d.width || y < INT32_MIN + 6 || y > INT32_MAX - 1) return -1;
  for (std::int32_t yy = y - 6; yy <= y + 1; ++yy) {
    if (!d.inside(x, yy) || d.get(x, yy) != 0) continue;
    if (items::item(d.get(x, yy + 1)).solid) return yy;
  }
  return -1;
}

Dungeon generate(std::int64_t seed, std::uint64_t index) {
  if (index > 2) {
    std::fprintf(stderr, "index out of range: %llu\n", static_cast<unsigned long long>(index));
    std::abort();
  }
  Dungeon d;
  d.index = index;
  d.theme = static_cast<std::uint8_t>(index);
  Builder(d, seed, index).run();
  return d;
}

}  // namespace dori_world::dungeon
