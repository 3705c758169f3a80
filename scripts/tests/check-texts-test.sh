#!/usr/bin/env bash
# The text check's own test: on a copy of the tree's sources and tables it passes as
# the tree is, and fails, naming language, table and key, on each fault it exists for:
# a missing translation (of the app's texts or the platform's), a text looked up in
# code (written out, through a screen's wrapper, through a constant) that English
# lacks, a default-differs key in English,
# a translation refusing its key's arguments, an English copy off the neutral list, a
# stale neutral entry, a table that does not parse, an absent language folder, and a
# computed key nobody listed. A positional translation passes.
#
#   check-texts-test.sh BUILD_DIR   (a build of this repository with its tools)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src="$work/src"

mkdir -p "$work/pristine"
(cd "$here" && find . \( -path ./.git -o -path './build*' \) -prune -o \
    \( -name '*.h' -o -name '*.cpp' -o -name '*.strings' -o -path './resources/i18n/*' \) -type f -print0 |
    tar -cf - --null -T -) | tar -xf - -C "$work/pristine"
copy_tree() {
    rm -rf "$src"
    cp -r "$work/pristine" "$src"
}

check() { "$here/scripts/check-texts.sh" --build "$build_dir" --source "$src" "$@" 2>&1; }

failures=0
# expect_failure NAME PATTERN [ARGS]: the check must fail and print PATTERN.
expect_failure() {
    local name="$1" pattern="$2" output
    shift 2
    if output="$(check "$@")"; then
        echo "FAIL: $name: the check passed"
        failures=$((failures + 1))
    elif ! grep -qF -- "$pattern" <<<"$output"; then
        echo "FAIL: $name: the check failed without naming the fault; it printed:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

app_en="$src/resources/en.lproj/AppLocalize.strings"
shared_en="$src/resources/Localize.bundle/en.lproj/Localizable.strings"
app_ja="$src/resources/ja.lproj/AppLocalize.strings"
app_ko="$src/resources/ko.lproj/AppLocalize.strings"
settings_cpp="$src/settings/screens/ZKSettingsEorsViewController.cpp"

copy_tree
if output="$(check)"; then
    echo "ok: the tree as it is passes"
else
    echo "FAIL: the tree as it is fails the check:"
    echo "$output"
    failures=$((failures + 1))
fi

sed -i '/^"My Creation" = /d' "$app_ja"
expect_failure "a translation missing" 'ja AppLocalize "My Creation": missing'

copy_tree
# The platform's own texts have their table, checked like the app's.
sed -i '/^"Don’t Allow" = /d' "$src/resources/Platform.bundle/de.lproj/Localizable.strings"
expect_failure "a platform text missing" 'de Platform "Don’t Allow": missing'

copy_tree
# A new text through the screen's wrapper, in English nowhere and in no language.
echo 'void brandNew() { appText("A brand new text"); }' >>"$settings_cpp"
expect_failure "a new text through a wrapper, missing from English" \
    'en AppLocalize "A brand new text": looked up at settings/screens/ZKSettingsEorsViewController.cpp'
expect_failure "a new text through a wrapper, missing from a language" 'ko AppLocalize "A brand new text": missing' --lang ko

copy_tree
# A new text through a constant, written out in the lookup.
cat >>"$src/library/screens/ZKJXFileEoesLibrary.cpp" <<'CPP'
constexpr const char* kBrandNewNotice = "A brand new notice";
std::string brandNewNotice() { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(kBrandNewNotice, kBrandNewNotice); }
CPP
expect_failure "a new text through a constant" 'en Localizable "A brand new notice": looked up at library/screens/ZKJXFileEoesLibrary.cpp'

copy_tree
echo '"cancel";' >>"$shared_en"
expect_failure "English listing a key whose caller shows another default" \
    'en Localizable "cancel": its caller shows "Cancel" in English'

copy_tree
# A format: Japanese refuses its argument, Korean reorders it positionally (allowed).
echo 'void saved() { appText("Saved %@ of %ld files"); }' >>"$settings_cpp"
echo '"Saved %@ of %ld files";' >>"$app_en"
echo '"Saved %@ of %ld files" = "%d 件中 %@ 件を保存";' >>"$app_ja"
echo '"Saved %@ of %ld files" = "%2$ld개 파일 중 %1$@개 저장";' >>"$app_ko"
expect_failure "a translation that refuses its arguments" \
    'ja AppLocalize "Saved %@ of %ld files": does not accept the arguments of "Saved %@ of %ld files"' --lang ja
if output="$(check --lang ko)"; then
    echo "ok: a positional translation passes"
else
    echo "FAIL: a positional translation: the check failed:"
    echo "$output"
    failures=$((failures + 1))
fi

copy_tree
sed -i 's/^"Export" = .*/"Export" = "Export";/' "$app_ja"
expect_failure "an English copy off the neutral list" \
    'ja AppLocalize "Export": the translation is the English text, and the text is not on resources/i18n/neutral/ja.txt'

copy_tree
echo 'AppLocalize "Export"' >>"$src/resources/i18n/neutral/ja.txt"
expect_failure "a neutral entry that is translated" 'ja AppLocalize "Export": on resources/i18n/neutral/ja.txt, but translated'

copy_tree
echo '"Broken = "Kaputt";' >>"$app_ko"
expect_failure "a table that does not parse" 'ko AppLocalize: does not parse'

copy_tree
sed -i 's/<!-- check languages: \(.*\) -->/<!-- check languages: \1 xx -->/' "$src/resources/i18n/KEYS.md"
expect_failure "a listed language without its folders" 'xx AppLocalize: resources/xx.lproj/AppLocalize.strings is missing'

copy_tree
grep -v 'ZKMainNewDoesViewController' "$src/resources/i18n/computed.txt" >"$work/computed" && mv "$work/computed" "$src/resources/i18n/computed.txt"
expect_failure "a computed key nobody listed" 'lookup with the computed key item.title'

copy_tree
printf 'AppLocalize\tframe/shell/ZKMainNewDoesViewController.cpp\t"A tile that left"\n' >>"$src/resources/i18n/computed.txt"
expect_failure "a listed computed text its file no longer holds" \
    'en AppLocalize "A tile that left": resources/i18n/computed.txt lists it, but frame/shell/ZKMainNewDoesViewController.cpp no longer holds it'

if ((failures > 0)); then
    echo "$failures case(s) of the text check's test failed"
    exit 1
fi
echo "The text check's test passed."
