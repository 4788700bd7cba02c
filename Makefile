# Two commands matter: `make run` opens the viewer on a bundled sample and
# `make test` builds and runs every test. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_ARGS ?=
ifeq ($(CI),true)
CMAKE_ARGS += -DQVN_WERROR=ON
endif

.PHONY: deps configure build test asan fuzz bench format format-check run clean screenshots

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer, LeakSanitizer and UndefinedBehavior-
# Sanitizer. tests/sanitizers/lsan.supp lists third-party memory only.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVN_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Each libFuzzer harness under fuzz/ for FUZZ_SECONDS; findings are kept under
# tests/fuzz_regressions/.
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/run-fuzz

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVN_BUILD_TESTS=ON $(CMAKE_ARGS)
	cmake --build build-bench -j $(JOBS) --target qvn_bench
	xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build-bench/bin/qvn_bench

# The C++ sources follow .clang-format; CI fails on any file that does not.
FORMAT_SOURCES = git ls-files -- 'src/*.cpp' 'src/*.h' 'src/*.mm' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'
format: deps
	$(FORMAT_SOURCES) | xargs -r clang-format -i

format-check: deps
	$(FORMAT_SOURCES) | xargs -r clang-format --dry-run -Werror

run: build
	BUILD=$(BUILD) scripts/run-viewer

# Renders the six screens at 1280 x 860 and 900 x 1000, the main ones at the
# first window of a 1366 x 768 laptop and at 2x on 1920 x 1080, at the
# smallest window and the passing states (drop, save, full-window picture, record
# details and the question before a link opens, comparisons, report, the media
# facts of a photo and of a clip) into $(BUILD)/screenshots/.
screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target test_viewer_qml_tst_viewer_screenshots
	rm -rf $(BUILD)/screenshots
	QVN_SCREENSHOT_DIR=$(abspath $(BUILD))/screenshots QT_QPA_PLATFORM=xcb \
	  xvfb-run -a -s "-screen 0 1920x1200x24" $(BUILD)/bin/tests/test_viewer_qml_tst_viewer_screenshots
	QVN_SCREENSHOT_DIR=$(abspath $(BUILD))/screenshots/2x QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 \
	  xvfb-run -a -s "-screen 0 1920x1200x24" $(BUILD)/bin/tests/test_viewer_qml_tst_viewer_screenshots \
	  render:unlock-912x480 render:match-912x480 render:changed-912x480

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench
