#pragma once
// TLX_Locale<T> produces the string table of type T to use: it reads
// "<moduleName>_<Language>.json" from the packaged asset folder and fills a
// fresh T from it, or hands back the built-in table when anything fails. The
// whole table is the unit of fallback: a file that loads supplies every text,
// and the texts it lacks stay empty. T lists its fields in T::Fields().
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/services/language.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "tlx/locale/AssetText.h"
#include "tlx/locale/LocaleFields.h"

namespace tlx {

template <typename T>
class TLX_Locale {
  public:
    // Returned as is (not a copy) whenever loading fails; null until setDefaultLocale.
    std::shared_ptr<T> DefaultLocale;
    std::string moduleName = "Locale";
    // The language code most recently asked for, per table type.
    static inline int CurLanguage = platform::kLanguageEnglish;
    // The message of the most recent load failure of this table type; "" at start.
    static inline std::string ErrorMsg;

    // Stores the built-in table and the first part of the file names.
    void setDefaultLocale(std::shared_ptr<T> DftLocale, std::string pModuleName) {
        DefaultLocale = std::move(DftLocale);
        moduleName = std::move(pModuleName);
    }

    // The table of the device's language: of the user's preferred languages,
    // the first this table has a file for.
    std::shared_ptr<T> GetLocale() {
        CurLanguage = platform::SystemLanguage([this](int code) { return HasFile(code); });
        return GetLocale(CurLanguage);
    }

    std::shared_ptr<T> GetLocale(int LanguageCod) {
        CurLanguage = LanguageCod;
        return GetLocale(platform::LanguageName(LanguageCod));
    }

    // The table read from "<moduleName>_<Language>.json", or DefaultLocale when
    // it cannot be read or parsed (the reason is logged and kept in ErrorMsg).
    std::shared_ptr<T> GetLocale(const std::string& Language) {
        std::string fileName = moduleName + "_" + Language + ".json";
        try {
            return FromText(LoadFile(fileName));
        } catch (const AssetMissing& e) {
            // No file for this language is the usual case: the built-in texts serve.
            ErrorMsg = "locale '" + fileName + "': " + e.what();
            platform::LogInfo(ErrorMsg + "; the built-in texts are used");
            return DefaultLocale;
        } catch (const std::exception& e) {
            ErrorMsg = "locale '" + fileName + "': " + e.what();
        } catch (...) {
            ErrorMsg = "locale '" + fileName + "': unknown failure";
        }
        platform::LogWarning(ErrorMsg);
        return DefaultLocale;
    }

    // A fresh table filled from the JSON object `text`; throws a
    // std::exception saying why when it does not parse or a member has the
    // wrong type.
    static std::shared_ptr<T> FromText(const std::string& text) {
        auto table = std::make_shared<T>();
        Fill(*table, nlohmann::json::parse(text));
        return table;
    }

    // The whole text of one file of the asset folder; throws on failure.
    static std::string LoadFile(const std::string& pFileName) {
        return ReadAssetText((platform::AssetDir() / pFileName).string());
    }

  private:
    // Whether the asset folder holds this table's file for a language. A
    // folder given as an address is not asked in advance: it is taken to have it.
    bool HasFile(int code) const {
        const std::filesystem::path file =
            platform::AssetDir() / (moduleName + "_" + platform::LanguageName(code) + ".json");
        std::error_code ec;
        return file.string().find("://") != std::string::npos ||
               std::filesystem::is_regular_file(file, ec);
    }

    // Sets each field that has a member of its name; other members are ignored.
    static void Fill(T& table, const nlohmann::json& object) {
        if (!object.is_object())
            throw std::runtime_error("the text is not a JSON object");
        for (const auto& field : T::Fields()) {
            auto member = object.find(field.name);
            if (member == object.end())
                continue;
            if (auto* text = std::get_if<std::string T::*>(&field.member)) {
                if (!member->is_string())
                    throw std::runtime_error(std::string("member '") + field.name +
                                             "' is not a string");
                table.*(*text) = member->template get<std::string>();
            } else {
                auto list = std::get<std::vector<std::string> T::*>(field.member);
                if (!member->is_array())
                    throw std::runtime_error(std::string("member '") + field.name +
                                             "' is not an array of strings");
                std::vector<std::string> values;
                for (const auto& item : *member) {
                    if (!item.is_string())
                        throw std::runtime_error(std::string("member '") + field.name +
                                                 "' is not an array of strings");
                    values.push_back(item.template get<std::string>());
                }
                table.*list = std::move(values);
            }
        }
    }
};

// The text of a message that must reach the user (an error, or a question an
// action waits on): `text`, or the built-in `builtIn` when the loaded table
// left it empty, since an empty text shows no message box.
inline const std::string& TextOrBuiltIn(const std::string& text, const std::string& builtIn) {
    return text.empty() ? builtIn : text;
}

}  // namespace tlx
