// Writes the reference tables that the launcher's Java-compatible code is
// checked against, from the JDK's own classes:
// - java.util.Random: for each seed, a fresh generator's first draws of
//   next(bits), nextInt(bound), nextFloat and nextDouble, one table per
//   call, and Collections.shuffle of seven items;
// - java.util.SplittableRandom: each call's first draws, long runs of mixed
//   bounded draws, and split of split;
// - StrictMath sin, cos, pow, atan2, exp and hypot over spread arguments and
//   the special ones, as bit patterns;
// - java.util.HashMap's iteration order after put, computeIfAbsent and
//   remove, for Long and String keys.
// Floats and doubles are written in Java's hexadecimal form or as their
// bits, which name the value exactly; no table holds Double.toString text.

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.SplittableRandom;
import java.util.UUID;
import java.util.function.DoubleBinaryOperator;
import java.util.function.DoubleUnaryOperator;

public final class JavaVectors {
  private static final long[] SEEDS = {0L, 7L, -1L, 1L << 47, -123456789012345L, 0x7654_3210_FEDC_BA98L};
  private static final int DRAWS = 12;
  private static final int[] BITS = {1, 8, 17, 24, 31, 32};
  // 2^30 + 1 rejects about half of its draws: the retry path runs.
  private static final int[] BOUNDS = {1, 2, 3, 7, 8, 10, 1000, (1 << 30) + 1, Integer.MAX_VALUE};
  private static final long[] SPLIT_SEEDS = {0L, 1L, -1L, 3L, 1L << 47, Long.MIN_VALUE, 0x123456789ABCDEFL};
  private static final int MIXED_DRAWS = 1000;

  // next(bits) is protected: a subclass reaches it.
  private static final class Bits extends Random {
    Bits(long seed) { super(seed); }
    int draw(int bits) { return next(bits); }
  }

  private interface Draw {
    String next(Random random);
  }

  private static PrintWriter open(Path dir, String name, String header) throws IOException {
    PrintWriter out = new PrintWriter(Files.newBufferedWriter(dir.resolve(name), StandardCharsets.UTF_8));
    out.println("# " + header);
    out.println("# Written by tools/javavectors/JavaVectors.java; do not edit.");
    return out;
  }

  private static void table(Path dir, String name, String header, long[] args, Draw[] draws) throws IOException {
    try (PrintWriter out = open(dir, name, header)) {
      for (long seed : SEEDS) {
        for (int i = 0; i < draws.length; ++i) {
          Random random = new Bits(seed);
          StringBuilder line = new StringBuilder();
          line.append(seed);
          if (args != null) line.append(' ').append(args[i]);
          for (int k = 0; k < DRAWS; ++k) line.append(' ').append(draws[i].next(random));
          out.println(line);
        }
      }
    }
  }

  private static void randomTables(Path dir) throws IOException {
    long[] bits = new long[BITS.length];
    Draw[] bitDraws = new Draw[BITS.length];
    for (int i = 0; i < BITS.length; ++i) {
      final int b = BITS[i];
      bits[i] = b;
      bitDraws[i] = r -> Integer.toString(((Bits) r).draw(b));
    }
    table(dir, "next_bits.txt", "seed bits: next(bits), " + DRAWS + " draws", bits, bitDraws);

    long[] bounds = new long[BOUNDS.length];
    Draw[] intDraws = new Draw[BOUNDS.length];
    for (int i = 0; i < BOUNDS.length; ++i) {
      final int n = BOUNDS[i];
      bounds[i] = n;
      intDraws[i] = r -> Integer.toString(r.nextInt(n));
    }
    table(dir, "next_int.txt", "seed bound: nextInt(bound), " + DRAWS + " draws", bounds, intDraws);

    table(dir, "next_float.txt", "seed: nextFloat(), " + DRAWS + " draws", null,
          new Draw[] {r -> Float.toHexString(r.nextFloat())});
    table(dir, "next_double.txt", "seed: nextDouble(), " + DRAWS + " draws", null,
          new Draw[] {r -> Double.toHexString(r.nextDouble())});

    try (PrintWriter out = open(dir, "shuffle.txt",
                                "seed: Collections.shuffle of 0..6 with new Random(seed), then next(32)")) {
      for (long seed : SEEDS) {
        Bits random = new Bits(seed);
        List<Integer> list = new ArrayList<>(List.of(0, 1, 2, 3, 4, 5, 6));
        Collections.shuffle(list, random);
        StringBuilder line = new StringBuilder().append(seed);
        for (int v : list) line.append(' ').append(v);
        out.println(line.append(' ').append(random.draw(32)));
      }
    }
  }

  // SplittableRandom's gamma mixer, only to pick a seed whose split needs
  // the correction for too few bit transitions; the table holds the JDK's
  // own draws for it.
  private static boolean gammaNeedsFix(long z) {
    z = (z ^ (z >>> 33)) * 0xff51afd7ed558ccdL;
    z = (z ^ (z >>> 33)) * 0xc4ceb9fe1a85ec53L;
    z = (z ^ (z >>> 33)) | 1L;
    return Long.bitCount(z ^ (z >>> 1)) < 24;
  }

  private static String longs(SplittableRandom random, int n) {
    StringBuilder line = new StringBuilder();
    for (int k = 0; k < n; ++k) line.append(' ').append(random.nextLong());
    return line.toString();
  }

  private static void splittableTables(Path dir) throws IOException {
    // The first seed from 1 up whose first split takes the corrected gamma:
    // a split's gamma is mixed from the parent's second seed step.
    long fixSeed = 1;
    while (!gammaNeedsFix(fixSeed + 2 * 0x9e3779b97f4a7c15L)) ++fixSeed;
    try (PrintWriter out = open(dir, "splittable_random.txt",
                                "call seed: draws of a fresh new SplittableRandom(seed)")) {
      out.println("# long, int, double (hexadecimal), boolean: " + DRAWS + " draws each;");
      out.println("# bounded: " + MIXED_DRAWS + " draws of nextInt(bound), bound i taken from the list"
                  + " 1 2 3 7 8 10 1000 2^30+1 2^31-1 at index (i * 5 + i / 9) % 9;");
      out.println("# split: s = split(), g = s.split(), then 6 longs of g, 3 of s, 3 of the parent.");
      out.println("# split-fix: the same for the first seed whose split corrects its gamma.");
      for (long seed : SPLIT_SEEDS) {
        out.println("long " + seed + longs(new SplittableRandom(seed), DRAWS));
        StringBuilder ints = new StringBuilder("int " + seed);
        StringBuilder doubles = new StringBuilder("double " + seed);
        StringBuilder booleans = new StringBuilder("boolean " + seed);
        SplittableRandom a = new SplittableRandom(seed);
        SplittableRandom b = new SplittableRandom(seed);
        SplittableRandom c = new SplittableRandom(seed);
        for (int k = 0; k < DRAWS; ++k) {
          ints.append(' ').append(a.nextInt());
          doubles.append(' ').append(Double.toHexString(b.nextDouble()));
          booleans.append(' ').append(c.nextBoolean());
        }
        out.println(ints);
        out.println(doubles);
        out.println(booleans);
        StringBuilder bounded = new StringBuilder("bounded " + seed);
        SplittableRandom d = new SplittableRandom(seed);
        for (int i = 0; i < MIXED_DRAWS; ++i) bounded.append(' ').append(d.nextInt(BOUNDS[(i * 5 + i / 9) % 9]));
        out.println(bounded);
      }
      for (long seed : new long[] {SPLIT_SEEDS[1], SPLIT_SEEDS[6], fixSeed}) {
        SplittableRandom parent = new SplittableRandom(seed);
        SplittableRandom s = parent.split();
        SplittableRandom g = s.split();
        String name = seed == fixSeed ? "split-fix " : "split ";
        out.println(name + seed + longs(g, 6) + longs(s, 3) + longs(parent, 3));
      }
    }
  }

  private static String bits(double v) { return Long.toHexString(Double.doubleToLongBits(v)); }

  // A double of random sign and mantissa with its binary exponent uniform
  // in [lo, hi].
  private static double spread(SplittableRandom r, int lo, int hi) {
    double m = 1.0 + r.nextDouble();
    double v = Math.scalb(m, lo + r.nextInt(hi - lo + 1));
    return r.nextBoolean() ? -v : v;
  }

  private static void unary(PrintWriter out, String name, DoubleUnaryOperator f, double x) {
    out.println(name + " " + bits(x) + " " + bits(f.applyAsDouble(x)));
  }

  private static void binary(PrintWriter out, String name, DoubleBinaryOperator f, double x, double y) {
    out.println(name + " " + bits(x) + " " + bits(y) + " " + bits(f.applyAsDouble(x, y)));
  }

  private static void strictMathTable(Path dir) throws IOException {
    final double inf = Double.POSITIVE_INFINITY;
    final double nan = Double.NaN;
    final double tiny = Double.MIN_VALUE;
    SplittableRandom r = new SplittableRandom(20240613L);
    try (PrintWriter out = open(dir, "strict_math.txt",
                                "function x [y] result: StrictMath, as the bits of each double in hexadecimal")) {
      // sin and cos: 2^-30 to 2^19 (beyond about 2^19 * pi / 2 the launcher takes
      // the platform's sine), then near multiples of pi / 2, where the
      // reduction refines its remainder.
      double[] trig = {0.0, -0.0, 1e-9, -1e-9, 0x1p-27, 0x1.fffffp-28, Math.PI / 4, 0.3, 0.78125, 0.8,
                       Math.PI / 2, -Math.PI / 2, Math.PI, 3 * Math.PI / 4, 2.356194490192345, 1e5, 5e5,
                       8.2e5, 823549.0, inf, -inf, nan};
      for (double x : trig) {
        unary(out, "sin", StrictMath::sin, x);
        unary(out, "cos", StrictMath::cos, x);
      }
      for (int i = 0; i < 400; ++i) {
        double x = spread(r, -30, 18);
        unary(out, "sin", StrictMath::sin, x);
        unary(out, "cos", StrictMath::cos, x);
      }
      for (int i = 0; i < 200; ++i) {
        double k = i < 40 ? i + 1 : 1 + r.nextInt(300000);
        double x = Math.nextUp(k * (Math.PI / 2));
        for (int step = r.nextInt(4); step > 0; --step) x = r.nextBoolean() ? Math.nextUp(x) : Math.nextDown(x);
        if (r.nextBoolean()) x = -x;
        unary(out, "sin", StrictMath::sin, x);
        unary(out, "cos", StrictMath::cos, x);
      }
      // exp: over the whole range, small arguments and the reduction's bands.
      double[] exps = {0.0, -0.0, 1.0, -1.0, 0x1p-29, 709.78, 709.79, 709.782712893384, -745.13, -745.14,
                       -740.0, -708.5, -1000.0, 0.5 * Math.log(2), 1.5 * Math.log(2), inf, -inf, nan};
      for (double x : exps) unary(out, "exp", StrictMath::exp, x);
      for (int i = 0; i < 300; ++i) {
        double x = i < 150 ? -745.2 + r.nextDouble() * 1455.0 : spread(r, -30, 3);
        unary(out, "exp", StrictMath::exp, x);
      }
      // pow: the special cases, then positive x over the whole range, negative
      // x with integer y, x near 1 with huge y, results near the edges.
      double[][] pows = {{nan, 0.0}, {nan, -0.0}, {nan, 1.0}, {-8.0, 1.0 / 3}, {-2.0, 3.0}, {-0.0, -1.0},
                         {-inf, 0.5}, {-0.0, 0.5}, {1.0, inf}, {0.5, -inf}, {2.0, -1074.0}, {2.0, 1024.0},
                         {2.0, 1023.0}, {2.0, -1075.0}, {2.0, -1022.5}, {3.0, 2.0}, {-1.0, 0.5}, {-1.0, inf},
                         {0.0, -3.0}, {-inf, 3.0}, {-inf, -3.0}, {-inf, 2.5}, {tiny, 0.5}, {tiny, -0.25},
                         {0.9999999, 3e9}, {1.0000001, -3e9}, {0.9999995, 4e9}, {1.0000009, 4e9},
                         {10.0, 308.25}, {10.0, -323.3}, {-3.0, 1e16}, {-3.0, 9007199254740991.0}};
      for (double[] p : pows) binary(out, "pow", StrictMath::pow, p[0], p[1]);
      for (int i = 0; i < 400; ++i) {
        double x;
        double y;
        switch (i % 5) {
          case 0: x = r.nextDouble() * 4; y = r.nextDouble() * 100 - 50; break;
          case 1: x = Math.abs(spread(r, -1074, 1023)); y = r.nextDouble() * 6 - 3; break;
          case 2: x = -r.nextDouble() * 10; y = r.nextInt(41) - 20; break;
          case 3: x = 1 + (r.nextDouble() - 0.5) * 0x1p-20; y = spread(r, 31, 40); break;
          default: x = 1 + r.nextDouble(); y = (r.nextBoolean() ? 1 : -1) * (1000 + r.nextDouble() * 700); break;
        }
        binary(out, "pow", StrictMath::pow, x, y);
      }
      // atan2: every quadrant, zeros and infinities, huge and tiny ratios.
      double[][] atans = {{0.0, 1.0}, {-0.0, 1.0}, {0.0, -1.0}, {-0.0, -1.0}, {1.0, 0.0}, {-1.0, 0.0},
                          {inf, inf}, {-inf, inf}, {inf, -inf}, {-inf, -inf}, {1.0, inf}, {-1.0, inf},
                          {1.0, -inf}, {-1.0, -inf}, {inf, 1.0}, {-inf, 1.0}, {1.0, 1.0}, {nan, 1.0},
                          {1.0, nan}, {1e300, 1e-300}, {-1e-300, -1e300}, {1e-300, 1e300}, {3.0, 1.0}};
      for (double[] p : atans) binary(out, "atan2", StrictMath::atan2, p[0], p[1]);
      for (int i = 0; i < 300; ++i) {
        double y = i % 10 == 0 ? spread(r, -80, 80) : spread(r, -10, 10);
        binary(out, "atan2", StrictMath::atan2, y, spread(r, -10, 10));
      }
      // hypot: infinities beside NaN, huge, tiny and subnormal values, large
      // exponent gaps.
      double[][] hypots = {{3.0, 4.0}, {inf, nan}, {nan, inf}, {-inf, 1.0}, {nan, 1.0}, {1e300, 1e300},
                           {1e-310, 0.0}, {0.0, 0.0}, {-0.0, 5.0}, {1e-300, 1e-300}, {1.0, 0x1p-61},
                           {1.0, 0x1p-60}, {0x1p501, 0x1p500}, {tiny, tiny}, {Double.MAX_VALUE, Double.MAX_VALUE}};
      for (double[] p : hypots) binary(out, "hypot", StrictMath::hypot, p[0], p[1]);
      for (int i = 0; i < 300; ++i) {
        double x = spread(r, -1074, 1023);
        double y = i % 2 == 0 ? x * (r.nextDouble() * 4) : spread(r, -1074, 1023);
        binary(out, "hypot", StrictMath::hypot, x, y);
      }
      // A subnormal smaller value: both are scaled by 2^1022 first.
      for (int i = 0; i < 100; ++i) {
        double b = Math.scalb(1 + r.nextDouble(), -1074 + r.nextInt(51));
        double a = i % 2 == 0 ? b * (1 + r.nextDouble() * 3) : spread(r, -1030, -970);
        binary(out, "hypot", StrictMath::hypot, a, b);
      }
    }
  }

  private static <K> String order(Map<K, ?> map, Map<K, Integer> index) {
    StringBuilder line = new StringBuilder();
    for (K key : map.keySet()) line.append(' ').append(index.get(key));
    return line.toString();
  }

  private static String keys(Map<Long, ?> map) {
    StringBuilder line = new StringBuilder();
    for (long key : map.keySet()) line.append(' ').append(key);
    return line.toString();
  }

  private static long cell(int x, int y) { return ((long) x << 32) | (y & 0xffffffffL); }

  private static void hashMapTable(Path dir) throws IOException {
    try (PrintWriter out = open(dir, "hash_map.txt", "java.util.HashMap iteration orders")) {
      // A 40 x 40 block of cell keys, x from -20 and y from -20 up, x outer.
      Map<Long, Integer> block = new HashMap<>();
      Map<Long, Integer> blockIndex = new HashMap<>();
      for (int x = -20; x < 20; ++x) {
        for (int y = -20; y < 20; ++y) {
          blockIndex.put(cell(x, y), blockIndex.size());
          block.put(cell(x, y), x * y);
        }
      }
      out.println("# block: the put order index of each cell key, in iteration order");
      out.println("block" + order(block, blockIndex));

      // Keys of one bucket: (i << 32) | i all hash to 0, and multiples of 64
      // share bucket 0 up to capacity 64; filler keys lift the capacity.
      out.println("# tree: the keys in iteration order after each step of the same map");
      Map<Long, Integer> tree = new HashMap<>();
      long[] zero = new long[24];
      for (int i = 0; i < zero.length; ++i) {
        int v = (i % 2 == 0 ? 1 : -1) * (i + 1) * 977;
        zero[i] = cell(v, v);
      }
      for (int i = 0; i < 11; ++i) tree.put(zero[i], i);
      out.println("tree-11-equal-hashes" + keys(tree));
      for (int i = 1; i <= 12; ++i) tree.put(64L * i, i);
      out.println("tree-12-multiples-of-64" + keys(tree));
      for (int i = 11; i < zero.length; ++i) tree.put(zero[i], i);
      out.println("tree-13-more-equal-hashes" + keys(tree));
      for (int i = 0; i < 40; ++i) tree.put(1000003L * i + 1, i);
      out.println("tree-40-fillers" + keys(tree));

      // String keys: the levels, UUID texts and one beyond U+FFFF.
      Random random = new Random(42);
      List<String> texts = new ArrayList<>(List.of("world", "dungeon0", "dungeon1", "dungeon2"));
      for (int i = 0; i < 200; ++i) texts.add(new UUID(random.nextLong(), random.nextLong()).toString());
      texts.add("\uD83D\uDE00");
      out.println("# key i text: the string keys");
      for (int i = 0; i < texts.size(); ++i) out.println("key " + i + " " + texts.get(i));
      Map<String, Integer> textIndex = new HashMap<>();
      for (int i = 0; i < texts.size(); ++i) textIndex.put(texts.get(i), i);

      out.println("# put: every key by put; compute: every key by computeIfAbsent;");
      out.println("# compute-remove: then every third key removed and keys 0 to 9 asked for again;");
      out.println("# compute-remove-add: then the removed keys from 60 on brought back.");
      Map<String, Integer> byPut = new HashMap<>();
      for (String text : texts) byPut.put(text, 0);
      out.println("put" + order(byPut, textIndex));
      Map<String, Integer> byCompute = new HashMap<>();
      for (String text : texts) byCompute.computeIfAbsent(text, k -> 0);
      out.println("compute" + order(byCompute, textIndex));
      for (int i = 0; i < texts.size(); i += 3) byCompute.remove(texts.get(i));
      for (int i = 0; i < 10; ++i) byCompute.computeIfAbsent(texts.get(i), k -> 1);
      out.println("compute-remove" + order(byCompute, textIndex));
      for (int i = 60; i < texts.size(); i += 3) byCompute.computeIfAbsent(texts.get(i), k -> 2);
      out.println("compute-remove-add" + order(byCompute, textIndex));
    }
  }

  public static void main(String[] argv) throws IOException {
    Path dir = Path.of(argv.length > 0 ? argv[0] : ".");
    randomTables(dir);
    splittableTables(dir);
    strictMathTable(dir);
    hashMapTable(dir);
  }
}
