/*
 * Supplies tests with seeded random numbers, memory bordered by protected pages and a check of
 * memory against saved copies. The random functions share one holder, built on first use, which
 * picks and prints the seed; reseed restarts its generator from that seed and a salt. GuardPage
 * owns its mapping, while Snapshot rereads the caller's memory, which must still be alive.
 */
#include "support/test_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zt {
namespace {

uint64_t initialSeed() {
  if (const char* s = std::getenv("ZORVC_TEST_SEED")) return std::strtoull(s, nullptr, 0);
  std::random_device rd;
  return (uint64_t(rd()) << 32) ^ rd();
}

struct SeedHolder {
  uint64_t seed = initialSeed();
  // Members initialise in declaration order, so seed has to stay above gen.
  std::mt19937_64 gen{seed};
  SeedHolder() { std::fprintf(stderr, "[zt] random seed: ZORVC_TEST_SEED=%llu\n", (unsigned long long)seed); }
};

SeedHolder& holder() {
  static SeedHolder h;
  return h;
}

}  // namespace

uint64_t seed() { return holder().seed; }
std::mt19937_64& rng() { return holder().gen; }
void reseed(uint64_t salt) { holder().gen.seed(holder().seed ^ (salt * 0x9E3779B97F4A7C15ull)); }

int64_t randInt(int64_t lo, int64_t hi) {
  std::uniform_int_distribution<int64_t> d(lo, hi);
  return d(rng());
}

GuardPage::GuardPage(size_t bytes, Side side) : bytes_(bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t body = (bytes + page - 1) / page * page;
  mapLen_ = body + 2 * page;
  void* m = mmap(nullptr, mapLen_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) std::abort();
  map_ = static_cast<uint8_t*>(m);
  mprotect(map_, page, PROT_NONE);
  mprotect(map_ + page + body, page, PROT_NONE);
  // With After, 100 bytes on 4096-byte pages start at offset 3996 of the body, so data_ is
  // generally not page-aligned.
  data_ = side == Side::After ? map_ + page + body - bytes : map_ + page;
}

GuardPage::~GuardPage() { munmap(map_, mapLen_); }

std::string Snapshot::changes() const {
  for (size_t r = 0; r < regions_.size(); ++r) {
    const auto& reg = regions_[r];
    for (size_t i = 0; i < reg.copy.size(); ++i) {
      if (reg.p[i] != reg.copy[i]) {
        std::ostringstream os;
        os << "region " << r << " changed at byte " << i;
        return os.str();
      }
    }
  }
  return {};
}

}  // namespace zt
