// Writes the reference draws of java.util.Random that the launcher's own
// generator is checked against: for each seed, a fresh generator's first
// draws of next(bits), nextInt(bound), nextFloat, nextDouble, nextLong and
// nextBoolean, one table per call. Floats and doubles are written in Java's hexadecimal form, which
// names the value exactly.

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Random;

public final class JavaVectors {
  private static final long[] SEEDS = {0L, 7L, -1L, 1L << 47};
  private static final int DRAWS = 12;
  private static final int[] BITS = {1, 8, 17, 24, 31, 32};
  // 2^30 + 1 rejects about half of its draws: the retry path runs.
  // 4, 6 and 340 are the bounds the auras draw with.
  private static final int[] BOUNDS = {1, 2, 3, 4, 6, 7, 8, 10, 340, 1000, (1 << 30) + 1, Integer.MAX_VALUE};

  // next(bits) is protected: a subclass reaches it.
  private static final class Bits extends Random {
    Bits(long seed) { super(seed); }
    int draw(int bits) { return next(bits); }
  }

  private interface Draw {
    String next(Random random);
  }

  private static void table(Path dir, String name, String header, long[] args, Draw[] draws) throws IOException {
    try (PrintWriter out = new PrintWriter(Files.newBufferedWriter(dir.resolve(name), StandardCharsets.UTF_8))) {
      out.println("# " + header);
      out.println("# Written by tools/javavectors/JavaVectors.java; do not edit.");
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

  public static void main(String[] argv) throws IOException {
    Path dir = Path.of(argv.length > 0 ? argv[0] : ".");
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
    table(dir, "next_long.txt", "seed: nextLong(), " + DRAWS + " draws", null,
          new Draw[] {r -> Long.toString(r.nextLong())});
    table(dir, "next_boolean.txt", "seed: nextBoolean(), " + DRAWS + " draws", null,
          new Draw[] {r -> Boolean.toString(r.nextBoolean())});
  }
}
