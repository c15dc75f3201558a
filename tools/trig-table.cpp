// Writes app/trigTable.cpp: the C library's sine and cosine of every angle the game turns, as
// exact hexadecimal doubles. Build and run on the desktop (Debian's C library):
//   g++ -std=c++20 -I. tools/trig-table.cpp -o /tmp/trig-table && /tmp/trig-table >
//   app/trigTable.cpp
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/trig.h"

namespace {

void table(const char* name, int count, double (*radians)(int), double (*f)(double)) {
    std::printf("const double %s[%d] = {\n", name, count);
    for (int i = 0; i < count; ++i) {
        std::printf("%s%a,%s", i % 3 == 0 ? "    " : " ", f(radians(i)),
                    i % 3 == 2 || i == count - 1 ? "\n" : "");
    }
    std::printf("};\n\n");
}

double flight(int d) {
    return trig::flightRadians(d);
}
double spread(int d) {
    return trig::spreadRadians(d);
}
double hop(int k) {
    return trig::hopRadians(k);
}
double sine(double x) {
    return std::sin(x);
}
double cosine(double x) {
    return std::cos(x);
}

}  // namespace

int main() {
    std::printf(
        "// Made by tools/trig-table.cpp from the desktop's C library: do not edit. The sine and\n"
        "// cosine of every angle the game turns, exact, so every kit plays the same numbers.\n"
        "#include <cmath>\n\n#include \"app/trig.h\"\n\n// clang-format off\nnamespace {\n\n");
    table("flightSines", trig::flightDegrees, flight, sine);
    table("flightCosines", trig::flightDegrees, flight, cosine);
    table("spreadSines", trig::spreadDegrees, spread, sine);
    table("spreadCosines", trig::spreadDegrees, spread, cosine);
    table("hopSines", trig::hopFrames, hop, sine);
    std::printf(
        "// clang-format on\n\n"
        "double look(const double* values, int count, int at, double radians, double (*f)(double)) "
        "{\n    return at >= 0 && at < count ? values[at] : f(radians);\n}\n\n"
        "double sine(double x) {\n    return std::sin(x);\n}\n\n"
        "double cosine(double x) {\n    return std::cos(x);\n}\n\n"
        "}  // namespace\n\nnamespace trig {\n\n");
    const char* fns[][4] = {{"flightSin", "flightSines", "flightDegrees", "flightRadians"},
                            {"flightCos", "flightCosines", "flightDegrees", "flightRadians"},
                            {"spreadSin", "spreadSines", "spreadDegrees", "spreadRadians"},
                            {"spreadCos", "spreadCosines", "spreadDegrees", "spreadRadians"},
                            {"hopSin", "hopSines", "hopFrames", "hopRadians"}};
    for (const auto& fn : fns) {
        const bool isCos = std::strstr(fn[0], "Cos") != nullptr;
        std::printf("double %s(int at) {\n    return look(%s, %s, at, %s(at), %s);\n}\n\n", fn[0],
                    fn[1], fn[2], fn[3], isCos ? "cosine" : "sine");
    }
    std::printf("}  // namespace trig\n");
    return 0;
}
