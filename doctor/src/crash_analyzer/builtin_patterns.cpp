/*
 * Keeps the doctor's pattern texts in one table and compiles each when it is first asked for. The
 * enumeration value is the index into both the text table and the slots that hold the compiled
 * patterns, so the order of the three must agree. builtin ties them together: it picks the slot,
 * compiles the text into it once and returns a reference.
 */
#include "crash_analyzer/builtin_patterns.hpp"

#include <array>
#include <mutex>
#include <optional>

namespace dori_doctor::crash_analyzer {
namespace {

// The last enumerator isn't a pattern but the number of them. A surplus text fails to compile,
// while a lacking one does not: the array would be filled up with empty texts at its end. A new
// pattern therefore needs its enumerator and its text at the same position. Callers read groups by
// number, as range_from_fabric_text does with groups 1 and 2 of FabricBetween, so an edited
// pattern must keep its numbering.
constexpr std::size_t kCount = static_cast<std::size_t>(Builtin::Count);

// In the order of the enumeration.
constexpr std::array<std::string_view, kCount> kTexts = {
    R"(^\[[\d:.]+\] \[[^\]]*/(?:WARN|INFO|DEBUG|TRACE)\])",
    R"(^(?:\s+at |\s*\.\.\. \d+ more|Caused by: |Suppressed: |\s+Suppressed: |[\w.$]+(?:Exception|Error|Throwable)(?::|$)|"[^"]+"\s))",
    R"(\R)",
    R"(Problematic frame:\s*\R#\s*\S+\s+\[([^+\]]+))",
    R"(^(?:lib)?jvm\.(?:so|dll|dylib)\z)",
    R"((?m)^#?\s*V\s+\[(?:lib)?jvm[^\]]*\]\s+(?:LambdaProxyClassDictionary|LambdaProxyClassArchive|SystemDictionaryShared|DynamicArchive|FileMapInfo|AOTMetaspace|MetaspaceShared|ArchiveHeapLoader))",
    R"(^(?:.*(nvoglv|nvwgf|nvd3d|atio6|atig6|amdvlk|amdxx|ig\d+icd|igvk|vulkan-1|libvulkan|libnvidia|radeonsi|iris_dri|opengl32|libgl|mesa).*)\z)",
    R"(^ig\w*icd(?:32|64)\.dll\z)",
    R"((?m)^[Jj]\s.*(?:glBlitFramebuffer|blitFromTexture|blitToScreen|glfwSwapBuffers|SDL_GL_SwapWindow|GlSurface\.present))",
    R"(NoSuchFileException: (\S*[\\/]mods[\\/]([^\\/\r\n]+\.jar)))",
    R"(NoClassDefFoundError|ClassNotFoundException|NoSuchMethodError|NoSuchFieldError|IncompatibleClassChangeError|AbstractMethodError)",
    R"(^(?:[a-z0-9]+(_[a-z0-9.\-]+)+-.+-[0-9a-f]{15,16}\.jar)\z)",
    R"(^(?:fabric-[a-z0-9-]+-(v\d+|base))\z)",
    R"(Failed to load library: .*?([\w\-.]+\.dll))",
    R"((?s)Failed to read classTweaker file from mod ([a-z0-9_\-]+).{0,600}?Namespace \((\w+)\) does not match current runtime namespace)",
    R"(with Fabric Loader (\d[\w.+\-]*))",
    R"(([\w/$.]+) has been compiled by a more recent version of the Java Runtime \(class file version (\d+))",
    R"(net\.dadodivovu\.dori\.vk\.(?:mc|core)\.|Vulkan [\w ]+ failed: -\d+)",
    R"((?i)(VK_ERROR_\w+|vkCreate\w+ failed|Vulkan (?:device|instance|initiali[sz]ation) (?:lost|failed)|VulkanException))",
    R"((?i)(GLFW error 6554[23]|WGL: The driver does not appear to support OpenGL|OpenGL 3\.\d+ (?:is )?not supported|Couldn't set pixel format))",
    R"((?:NoClassDefFoundError|ClassNotFoundException): ([\w/$.]+))",
    R"(([\w\-.]+\.mixins?\.json))",
    R"(entrypoint stage '\w+' due to errors, provided by '([a-z0-9_\-]+)')",
    R"((?i)(?:Mixin apply for mod|from mod|mod) ([a-z0-9_\-]+)(?: failed|\b))",
    R"(VerifyError[^\n]*\n(?:[^\n]*\n){0,3}?\s*Location:\s*\n\s*[\w/$]+\.([\w$<>\-]+)\()",
    R"(^(?:handler|modify|redirect|localvar|wrapOperation|wrapWithCondition|modifyExpressionValue|modifyReturnValue|modifyArg|modifyArgs|modifyVariable|modifyConstant)\$[a-z0-9]+\$([a-z0-9_\-]+)\$)",
    R"(Mixin \[[\w\-.]+:[\w.$]+ from mod ([a-z0-9_\-]+)\][^\n]*FAILED during APPLY)",
    R"(Critical injection failure:[^\n]*? from mod ([a-z0-9_\-]+) failed injection check)",
    R"((?m)^\s+at (?:[\w.\-]*/+)?([\w.$]+)\.([\w$<>\-]+)\()",
    R"(NoClassDefFoundError: net[/.]minecraft[/.]class_\d+|NoSuchMethodError: .*net[/.]minecraft[/.]class_\d+)",
    R"(^(?:[\w.$]+(Exception|Error)(: .*)?)\z)",
    R"((?m)^(?:Caused by: )?([\w.$]+(?:Exception|Error|Throwable))(?::\s?(.*))?$)",
    R"(\$\d+)",
    R"(\$\d+$)",
    R"(\d+)",
    R"(- Mod '(.+?)' \(([a-z0-9_\-]+)\) \S+ requires (.+?) of (?:mod )?(?:'(.+?)' \()?([a-z0-9_\-]+)\)?, which is missing!)",
    R"(- Mod '(.+?)' \(([a-z0-9_\-]+)\) \S+ requires (.+?) of (?:mod )?'(.+?)' \(([a-z0-9_\-]+)\), but only the wrong version is present: (\S+?)!)",
    R"(- Mod '(.+?)' \(([a-z0-9_\-]+)\) \S+ is incompatible with (.+?) of mod '(.+?)' \(([a-z0-9_\-]+)\), yet a conflicting version is present)",
    R"(\d+(?:\.\d+)*(?:[-+][\w.]+)?)",
    R"(\d+\.\d+(?:\.\d+)*)",
    R"(between (\S+) \(inclusive\) and (\S+) \(exclusive\))",
    R"(version (\S+) or later)",
    R"(^version (\S+)$)",
    R"((?i)[+\-]legacy(?:[+\-.]|$))",
    R"(^(?:[A-Za-z0-9_.]+)\z)",
    R"(§.)",
    R"((?i)^(mc)?\d+\.\d+(\.\d+)?[-+_])",
    R"((?i)[-+](fabric|quilt|forge|neoforge)$)",
};

// The optional lets a slot exist before its pattern does. A once_flag can be neither copied nor
// moved, so slots have to be built in place and stay there.
struct Slot {
  std::once_flag once;
  std::optional<Pattern> pattern;
};

// The array is created on the first call, which the language guarantees happens once even with
// several threads. This also lets code that runs during static initialisation ask for a pattern.
std::array<Slot, kCount>& slots() {
  static std::array<Slot, kCount> all;
  return all;
}

}  // namespace

// Expects a real pattern, not Count, which would index one past the end. LineBreak, for example,
// is the third enumerator and so reads index 2.
std::string_view builtin_text(Builtin id) { return kTexts[static_cast<std::size_t>(id)]; }

// The reference stays valid until the statics are destroyed at program exit, so callers may hold
// on to it, as error_lines does across its loop. The same limit on the id applies as for
// builtin_text.
const Pattern& builtin(Builtin id) {
  Slot& slot = slots()[static_cast<std::size_t>(id)];
  // Threads that ask for the same pattern at once wait here until it is compiled, while other
  // patterns have flags of their own and aren't held up. If compiling throws, the flag stays
  // unset, the exception reaches the caller and the next call tries again.
  std::call_once(slot.once, [&] { slot.pattern.emplace(compile_pattern(builtin_text(id))); });
  // call_once has returned normally by now, so the optional is filled and needs no check.
  return *slot.pattern;
}

}  // namespace dori_doctor::crash_analyzer
