/*
 * Tests ServiceLocator registration and lookup. Eager factories run at registration, while lazy
 * ones run once at first get and the same instance is returned after that. An optional instance
 * name keys registrations of one type apart. Looking up something unregistered, registering the
 * same key twice, or a cycle among factories throws ServiceLocatorError.
 */
#include <gtest/gtest.h>

#include "foundation/di/service_locator.h"

using namespace foundation;

namespace {
struct Greeter {
  virtual ~Greeter() = default;
  virtual std::string greet() = 0;
};
struct English : Greeter {
  std::string greet() override { return "hello"; }
};
struct Cache {
  std::string folder;
};
struct A;
struct B;
// A and B each need the other, and they are used to build a resolution cycle.
struct A {
  std::shared_ptr<B> b;
};
struct B {
  std::shared_ptr<A> a;
};
}  // namespace

TEST(ServiceLocator, LazyIsBuiltOnceAtFirstResolutionEagerAtRegistration) {
  ServiceLocator sl;
  std::vector<std::string> built;
  sl.registerEagerSingleton<Cache>([&] {
    built.push_back("eager");
    return std::make_shared<Cache>(Cache{"x"});
  });
  sl.registerLazySingleton<Greeter>([&] {
    built.push_back("lazy");
    return std::make_shared<English>();
  });
  // Only the eager factory has run. The lazy one waits for the first get.
  EXPECT_EQ(built, (std::vector<std::string>{"eager"}));
  EXPECT_FALSE(sl.isReady<Greeter>());
  auto g1 = sl.get<Greeter>();
  auto g2 = sl.get<Greeter>();
  // Both gets return the same shared pointer, and the lazy factory ran only once.
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(g1->greet(), "hello");
  EXPECT_EQ(built, (std::vector<std::string>{"eager", "lazy"}));
}

TEST(ServiceLocator, InstanceNamesKeepTwoInstancesOfOneTypeApart) {
  ServiceLocator sl;
  sl.registerLazySingleton<Cache>([] { return std::make_shared<Cache>(Cache{"app_icons"}); },
                                  "iconCache");
  sl.registerLazySingleton<Cache>([] { return std::make_shared<Cache>(Cache{"source_apps"}); },
                                  "sourceAppCache");
  EXPECT_EQ(sl.get<Cache>("iconCache")->folder, "app_icons");
  EXPECT_EQ(sl.get<Cache>("sourceAppCache")->folder, "source_apps");
  EXPECT_NE(sl.get<Cache>("iconCache"), sl.get<Cache>("sourceAppCache"));
  // registrationOrder lists each key as the type name with the instance name in parentheses, in
  // registration order.
  EXPECT_EQ(sl.registrationOrder(),
            (std::vector<std::string>{"(anonymous namespace)::Cache(iconCache)",
                                      "(anonymous namespace)::Cache(sourceAppCache)"}));
}

TEST(ServiceLocator, ClearErrorsForUnregisteredDuplicateAndCycle) {
  ServiceLocator sl;
  try {
    sl.get<Greeter>();
    FAIL();
  } catch (const ServiceLocatorError& e) {
    EXPECT_NE(std::string(e.what()).find("Greeter is not registered"), std::string::npos);
  }
  // Registered under neither name, the lookup fails just as for an unnamed type.
  EXPECT_THROW(sl.get<Cache>("iconCache"), ServiceLocatorError);

  // A's factory gets B, whose factory gets A again while A is still being built. The locator
  // reports this as a cycle instead of recursing.
  sl.registerLazySingleton<A>([&] { return std::make_shared<A>(A{sl.get<B>()}); });
  sl.registerLazySingleton<B>([&] { return std::make_shared<B>(B{sl.get<A>()}); });
  try {
    sl.get<A>();
    FAIL();
  } catch (const ServiceLocatorError& e) {
    EXPECT_NE(std::string(e.what()).find("Cycle"), std::string::npos) << e.what();
  }
  // A is already registered, so a second registration for the same type and name throws.
  EXPECT_THROW(sl.registerLazySingleton<A>([] { return std::make_shared<A>(); }),
               ServiceLocatorError);
}
