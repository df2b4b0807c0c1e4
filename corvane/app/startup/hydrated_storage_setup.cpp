#include "corvane/app/startup/hydrated_storage_setup.h"

#include <filesystem>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "platform/paths/private_files.h"

namespace corvane {

namespace fs = std::filesystem;

namespace {

const foundation::Log& log() {
  static const foundation::Log instance("startup", "Startup");
  return instance;
}

// Throws on a file that exists but cannot be removed.
bool removeIfPresent(const fs::path& file) {
  if (!fs::exists(file)) return false;
  fs::remove(file);
  return true;
}

// The data folder holds the whole history: user-only whatever the umask, and
// what an older version left open to others is tightened. Opening goes on
// when it cannot be.
void makeDataFolderPrivate(const std::string& folder) {
  try {
    platform::makePrivateFolders(folder);
  } catch (const platform::PrivateFileError& e) {
    log().warning(e.message());
    return;
  }
  for (const std::string& path : platform::tightenPrivateTree(folder))
    log().warning("Cannot make " + path + " readable by the user only");
}

}  // namespace

QCoro::Task<void> cleanupOldHydratedStorage(std::shared_ptr<platform::Paths> paths) {
  try {
    const fs::path temporary(paths->temporaryFolder());
    if (removeIfPresent(temporary / "hydrated_box.hive"))
      log().info("Cleaned up old hydrated_box.hive from temporary directory");
    if (removeIfPresent(temporary / "hydrated_box.lock"))
      log().info("Cleaned up old hydrated_box.lock from temporary directory");
  } catch (...) {
    log().error("Failed to clean up the old state store: " +
                    foundation::errorText(std::current_exception()),
                std::current_exception());
  }
  co_return;
}

QCoro::Task<std::shared_ptr<StateStore>> initializeHydratedStorage(
    std::shared_ptr<platform::Paths> paths) {
  const std::string folder = paths->applicationSupportFolder();
  makeDataFolderPrivate(folder);
  try {
    auto opened = StateStore::open(folder);
    co_return co_await std::move(opened);
  } catch (const StateStoreLocked&) {
    log().failure(
        "The state store is in use by another instance of Tarvolt; its files are left alone",
        std::current_exception());
    throw;
  } catch (const BoxFormatError&) {
    // Only a store that was read and found damaged is given up.
    log().failure(
        "Failed to initialize the state store, attempting recovery by clearing the corrupted "
        "data: " +
            foundation::errorText(std::current_exception()),
        std::current_exception());
  } catch (...) {
    // A file that cannot be opened or read now (no permission, an I/O error) is no damage.
    log().failure("Failed to initialize the state store; its files are left alone: " +
                      foundation::errorText(std::current_exception()),
                  std::current_exception());
    throw;
  }
  try {
    const fs::path dir(folder);
    if (removeIfPresent(dir / "hydrated_box.hive"))
      log().info("Deleted corrupted hydrated_box.hive file");
    if (removeIfPresent(dir / "hydrated_box.lock")) log().info("Deleted hydrated_box.lock file");
  } catch (...) {
    log().failure("Failed to delete the corrupted state store files: " +
                      foundation::errorText(std::current_exception()),
                  std::current_exception());
  }
  try {
    auto reopened = StateStore::open(folder);
    co_return co_await std::move(reopened);
  } catch (...) {
    log().failure("Failed to initialize the state store after the cleanup: " +
                      foundation::errorText(std::current_exception()),
                  std::current_exception());
    throw;
  }
}

}  // namespace corvane
