// How close the engine's two paths come to the exact quadrature sums.
//
// For each case a catalogue function is tabulated as a run tabulates it
// (X_i = h*i + Xb, extended), the engine computes the coefficients on the
// direct and on the spectral path, and the same weighted sums of the same
// values are formed in __float128 (113-bit significand) with the exact angles
// n*2*pi*x_j/(Xe - Xb) on the intended grid x_j = Xb + j*(Xe - Xb)/(N - 1).
// The table gives, per path, the largest distance of An and Bn from those
// sums over all harmonics, and in brackets that divided by the largest |Y|.
//
//   bench_accuracy            # the table of docs/performance.md, in Markdown
#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/run.h"
#include "dtf/dtf03.h"
#include "genfunc/genfunc.h"

using namespace fa::base;
using namespace fa::genfunc;
using namespace fa::dtf;

namespace {

using Quad = __float128;

struct TCase {
  int function;  // catalogue entry
  const char* name;
  Extended xb, xe;
  int n;
  std::uint8_t method;
};

Quad Pi() {
  return strtoflt128("3.14159265358979323846264338327950288419716939937510582097494", nullptr);
}

// The weight of every point in the method's sum (the sums divided by Step):
// trapezoids, or Simpson with the four-point start for an even N.
std::vector<Quad> Weights(int n, std::uint8_t method) {
  const int a = n - 1;
  std::vector<Quad> w(static_cast<std::size_t>(n), 0);
  const auto at = [&w](int j) -> Quad& { return w[static_cast<std::size_t>(j)]; };
  if (method == 0) {
    for (int j = 0; j <= a; ++j) at(j) = 1;
    at(0) = at(a) = Quad(1) / 2;
    return w;
  }
  const Quad third = Quad(1) / 3;
  int first = 0;
  if (a % 2 != 0) {
    // Simpson over [x0, x2] and the four-point rule ((f2 + f3)*13 - f1 - f4)/24.
    at(0) += third;
    at(1) += 4 * third;
    at(2) += third;
    at(1) -= Quad(1) / 24;
    at(2) += Quad(13) / 24;
    at(3) += Quad(13) / 24;
    at(4) -= Quad(1) / 24;
    first = 3;
  }
  for (int j = first; j < a; j += 2) {
    at(j) += third;
    at(j + 1) += 4 * third;
    at(j + 2) += third;
  }
  return w;
}

struct TCoefficients {
  std::vector<Quad> a, b;
};

// An and Bn from the exact sums of the given values.
TCoefficients Exact(const std::vector<Extended>& y, Extended xb, Extended xe, std::uint8_t method,
                    int nharm) {
  const int n = static_cast<int>(y.size());
  const int a = n - 1;
  const std::vector<Quad> w = Weights(n, method);
  const Quad qxb = xb, len = Quad(xe) - Quad(xb), twoPi = 2 * Pi();
  TCoefficients out;
  for (int k = 0; k <= nharm; ++k) {
    const Quad omega = twoPi * k / len;
    const Quad step = twoPi * k / a;  // the angle from one point to the next
    const Quad cs = cosq(step), sn = sinq(step);
    Quad s = 0, c = 0, sinT = 0, cosT = 1;
    for (int j = 0; j <= a; ++j) {
      // Exact every 64 points, turned by the step between.
      if (j % 64 == 0) {
        const Quad theta = omega * (qxb + len * j / a);
        sinT = sinq(theta);
        cosT = cosq(theta);
      }
      const Quad f = w[static_cast<std::size_t>(j)] * Quad(y[static_cast<std::size_t>(j)]);
      s += f * sinT;
      c += f * cosT;
      const Quad nextSin = sinT * cs + cosT * sn;
      cosT = cosT * cs - sinT * sn;
      sinT = nextSin;
    }
    out.a.push_back(k == 0 ? Quad(0) : 2 * s / a);
    out.b.push_back(k == 0 ? c / a : 2 * c / a);
  }
  return out;
}

// The largest distance of the engine's An and Bn from the exact ones.
Quad Distance(const TDTF03& e, const TCoefficients& exact) {
  Quad worst = 0;
  for (std::size_t k = 0; k < exact.a.size(); ++k) {
    worst = std::max(worst, fabsq(Quad(e.Harm[k].An) - exact.a[k]));
    worst = std::max(worst, fabsq(Quad(e.Harm[k].Bn) - exact.b[k]));
  }
  return worst;
}

std::string Sci(Quad v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1e", static_cast<double>(v));
  return buf;
}

std::string Number(Extended v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.10Lg", v);
  return buf;
}

}  // namespace

int main() {
  constexpr Extended kPi = 3.14159265358979L;  // the window's default interval
  const std::vector<TCase> cases = {
      {10, "Sin(X)", -kPi, kPi, 257, 0},
      {10, "Sin(X)", -kPi, kPi, 257, 1},
      {10, "Sin(X)", -kPi, kPi, 4097, 0},
      {3, "Exp(X)", -kPi, kPi, 4096, 1},
      {0, "X^2", 0, 1, 513, 0},
      {0, "X^2", 1e3L, 1e3L + 1, 513, 0},
      {10, "Sin(X)", 1e6L, 1e6L + 1, 513, 0},
      {0, "X^2", 1e6L, 1e6L + 1, 513, 0},
      {0, "X^2", 1e6L, 1e6L + 1, 513, 1},
      {0, "X^2", 1e6L, 1e6L + 1, 4097, 0},
      {0, "X^2", -1e6L - 1, -1e6L, 4096, 1},
      {10, "Sin(X)", 1e5L, 1e5L + 10, 2049, 0},
  };
  std::printf("| function | [Xb, Xe] | N | method | max\\|Y\\| | direct | spectral |\n");
  std::printf("|---|---|---:|---|---:|---:|---:|\n");
  for (const TCase& c : cases) {
    const Extended h = (c.xe - c.xb) / static_cast<Extended>(c.n - 1);
    std::vector<Extended> y;
    Extended yMax = 0;
    for (int i = 0; i < c.n; ++i) {
      const Extended x = h * static_cast<Extended>(i) + c.xb;
      y.push_back(GenFuncValue(c.function, x, 1));
      yMax = std::max(yMax, fabsl(y.back()));
    }
    Quad distance[2];
    int path = 0;
    for (const auto evaluation : {TDTF03::TEvaluation::Direct, TDTF03::TEvaluation::Spectral}) {
      TDTF03::SetEvaluation(evaluation);
      TDTF03 e;
      e.Method = c.method;
      e.SetInterval(c.xb, c.xe);
      e.CalcCoefficients(y);
      distance[path++] = Distance(e, Exact(y, c.xb, c.xe, c.method, e.NHarm));
    }
    const auto cell = [yMax](Quad d) { return Sci(d) + " (" + Sci(d / Quad(yMax)) + ")"; };
    std::printf("| %s | [%s, %s] | %d | %s | %s | %s | %s |\n", c.name, Number(c.xb).c_str(),
                Number(c.xe).c_str(), c.n, c.method == 0 ? "trapezoids" : "Simpson",
                Sci(Quad(yMax)).c_str(), cell(distance[0]).c_str(), cell(distance[1]).c_str());
  }
  return 0;
}
