#pragma once
// Every regular expression built into the doctor, in Java's dialect, each
// compiled once per process on first use and shared read-only.

#include <cstddef>
#include <string_view>

#include "dori/doctor/crash_analyzer/patterns.hpp"

namespace dori_doctor::crash_analyzer {

enum class Builtin : std::size_t {
  // Crash-log rules.
  LogLinePrefix,
  TraceLine,
  LineBreak,
  ProblematicFrame,
  JvmLibrary,
  CdsFrame,
  GpuDriverLibrary,
  IntelIcd,
  PresentFrame,
  ModJarMissing,
  ClassError,
  RemappedLibraryJar,
  FabricApiModule,
  FailedLibrary,
  ClassTweakerNamespace,
  FabricLoaderVersion,
  NewerClassVersion,
  OwnVulkanError,
  VulkanError,
  OpenglError,
  MissingClass,
  MixinConfig,
  EntrypointFailure,
  ModFailed,
  VerifyErrorMethod,
  MixinHandler,
  MixinApplyFailed,
  InjectionFailure,
  StackFrame,
  IntermediaryClass,
  // The cause line and the signature.
  ExceptionLine,
  ExceptionHeader,
  NumberedSuffix,
  TrailingNumberedSuffix,
  Number,
  // Mod-resolution reports and requirements.
  MissingDependency,
  WrongVersion,
  IncompatibleMods,
  FirstVersionNumber,
  LoaderVersion,
  FabricBetween,
  FabricOrLater,
  FabricExactly,
  // Mod lookups, learned rules, packs.
  LegacyBuild,
  OptionKey,
  FormattingCode,
  // Catalogue version numbers.
  LeadingGameVersion,
  TrailingLoaderName,
  Count
};

std::string_view builtin_text(Builtin id);
const Pattern& builtin(Builtin id);

}  // namespace dori_doctor::crash_analyzer
