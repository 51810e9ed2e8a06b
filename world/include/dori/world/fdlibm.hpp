#pragma once
// Strict maths: Java's StrictMath results bit for bit, by the published
// fdlibm 5.3 algorithms, for game code that must give the same numbers on
// every machine. Pure functions; any thread may call them. Their sources
// are compiled without contraction of a * b + c.

#include <cstdint>
#include <optional>

namespace dori_world::fdlibm {

double sin(double x);
double cos(double x);
double pow(double x, double y);
double atan2(double y, double x);
double exp(double x);
double hypot(double x, double y);

// x = n * pi/2 + y0 + y1 with |y0 + y1| <= pi/4.
struct Reduction {
  std::int32_t n = 0;
  double y0 = 0;
  double y1 = 0;
};
// The reduction of |x| up to about 2^19 * pi/2 (823,550); none beyond it,
// where sin and cos take the platform's answer.
std::optional<Reduction> rem_pio2(double x);

}  // namespace dori_world::fdlibm
