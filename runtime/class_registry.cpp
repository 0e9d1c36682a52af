/*
 * Keeps a table from class names to factories and the needs each class has of its symbol, and
 * checks a library against those needs. Lookups for a factory or for needs share one search, which
 * can ask a fallback for an unknown name and keep its answer. The check builds no objects: it
 * compares needs with symbol definitions and returns messages, an empty list meaning no mismatch.
 */
#include "runtime/class_registry.h"

namespace rt {

namespace {
std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}
}  // namespace

// ---------------------------------------------------------------------------
// Class registry

void ClassRegistry::add(const std::string& name, Factory f, ClassNeeds needs) {
    // Adding a name again replaces its entry, including one kept from the fallback.
    classes_[name] = Supplied{std::move(f), std::move(needs)};
}

const ClassRegistry::Supplied* ClassRegistry::find(const std::string& name) const {
    auto it = classes_.find(name);
    if (it == classes_.end() && fallback_) {
        // Asked only for names not in the table. A refusal is not stored, so the next lookup of
        // that name asks again.
        std::optional<Supplied> s = fallback_(name);
        if (!s) return nullptr;
        it = classes_.emplace(name, std::move(*s)).first;
    }
    return it == classes_.end() ? nullptr : &it->second;
}

const ClassRegistry::Factory* ClassRegistry::factory(const std::string& name) const {
    const Supplied* s = find(name);
    return s ? &s->factory : nullptr;
}

const ClassNeeds* ClassRegistry::needs(const std::string& name) const {
    const Supplied* s = find(name);
    return s ? &s->needs : nullptr;
}

// Classes the fallback could supply appear only once a lookup has stored them.
std::vector<std::string> ClassRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(classes_.size());
    for (const auto& [name, entry] : classes_) out.push_back(name);
    return out;
}

// ---------------------------------------------------------------------------
// Classes

std::vector<std::string> checkClasses(const Library& lib, const ClassRegistry& classes) {
    std::vector<std::string> out;
    for (const auto& [name, def] : lib.symbols) {
        if (def->className.empty()) continue;
        const std::string head = def->file + ": symbol " + name + ": class " + def->className;
        const ClassNeeds* needs = classes.needs(def->className);
        if (!needs) {
            out.push_back(head + " is not registered");
            continue;
        }
        for (const std::string& path : needs->children) {
            // Each part of a dotted path is a child name in any symbol the
            // part before it places under that name.
            std::vector<const SymbolDef*> level{def.get()};
            // For "a.b" the first pass looks for "a" in the symbol itself, the second for "b" in
            // the symbols placed as "a".
            std::size_t start = 0;
            std::string before;
            while (true) {
                const std::size_t dot = path.find('.', start);
                const std::string part =
                    path.substr(start, dot == std::string::npos ? dot : dot - start);
                std::vector<const SymbolDef*> nextLevel;
                bool found = false;
                for (const SymbolDef* s : level) {
                    // No early exit: one name may place several symbols, and the path holds if any
                    // of them has the next part.
                    for (const Placement& p : s->placements) {
                        // An empty part matches nothing, so "a..b" is reported as missing.
                        if (p.name != part || part.empty()) continue;
                        found = true;
                        if (p.kind == Placement::Kind::Symbol) {
                            // A placement that leads to no symbol still satisfies the last part,
                            // but offers nothing to search for a deeper one.
                            if (const SymbolDef* child = lib.find(p.symbol))
                                nextLevel.push_back(child);
                        }
                    }
                }
                if (!found) {
                    out.push_back(head + " needs child " + inQuotes(path) +
                                  (before.empty() ? std::string(", which is missing")
                                                  : "; " + inQuotes(before) + " has no child " +
                                                        inQuotes(part)));
                    // One message per path, at the first part that fails.
                    break;
                }
                if (dot == std::string::npos) break;
                before = path.substr(0, dot);
                start = dot + 1;
                level = std::move(nextLevel);
            }
        }
        for (const std::string& label : needs->labels) {
            if (!def->labels.contains(label))
                out.push_back(head + " needs label " + inQuotes(label));
        }
        if (def->totalFrames < needs->frames) {
            out.push_back(head + " needs " + std::to_string(needs->frames) +
                          " frames; the symbol has " + std::to_string(def->totalFrames));
        }
    }
    return out;
}

}  // namespace rt
