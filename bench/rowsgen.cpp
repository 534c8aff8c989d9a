// Writes a user's own rows for the benchmarks: FOLDER/emoticons.tsv and FOLDER/acronyms.tsv,
// half of ROWS each, the same bytes on every run. Names and meanings are Spanish phrases put
// together from word lists, a few with accents, and every seventh meaning is one an earlier
// row or a built-in acronym already has. No name or acronym repeats, and none is a built-in's.
//
//   zib_rowsgen ROWS FOLDER

#include "catalogs/tables.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNouns = {
    "Gato",    "Perro",   "Amigo",    "Corazón", "Sol",    "Luna",     "Árbol",    "Pingüino",
    "Casa",    "Camión",  "Flor",     "Oso",     "Pájaro", "Nube",     "Estrella", "Tortuga",
    "Pez",     "Caballo", "León",     "Ratón",   "Abuela", "Niño",     "Payaso",   "Fantasma",
    "Robot",   "Cohete",  "Guitarra", "Tambor",  "Café",   "Pastel",   "Limón",    "Fresa",
    "Montaña", "Río",     "Barco",    "Tren",    "Zapato", "Sombrero", "Reloj",    "Vaca"};
const std::vector<std::string> kAdjectives = {
    "feliz",      "triste",    "enfadado",  "dormido",  "sorprendido", "loco",      "tímido",
    "valiente",   "cansado",   "contento",  "gruñón",   "risueño",     "pequeño",   "gigante",
    "rápido",     "lento",     "azul",      "rojo",     "verde",       "dorado",    "mojado",
    "hambriento", "bailarín",  "cantarín",  "travieso", "serio",       "tranquilo", "nervioso",
    "enamorado",  "mareado",   "orgulloso", "asustado", "despistado",  "sabio",     "viejo",
    "joven",      "brillante", "oscuro",    "suave",    "salvaje"};
const std::vector<std::string> kPlaces = {
    "en la playa",  "de la oficina", "en casa",      "del barrio",   "en el parque",
    "de la fiesta", "en el tren",    "del colegio",  "en la nieve",  "de vacaciones",
    "en la cocina", "del domingo",   "en el cine",   "de la tarde",  "en la lluvia",
    "del mercado",  "en el jardín",  "de la noche",  "en el bosque", "del verano",
    "en la ciudad", "de la abuela",  "en el campo",  "del lunes",    "en la montaña",
    "de la boda",   "en el río",     "del invierno", "en la radio",  "de madrugada",
    "en el metro",  "del pueblo",    "en la calle",  "de la mañana", "en el mar",
    "del gimnasio", "en la tienda",  "de la clase",  "en el avión",  "del sábado"};
const std::vector<std::string> kVerbs = {
    "Nos vemos",   "Te espero",     "Hablamos",     "Me voy",     "Te llamo",
    "Vuelvo",      "Estoy",         "Quedamos",     "Te escribo", "Salgo",
    "Llego tarde", "Te cuento",     "No puedo ir",  "Voy",        "Sigo",
    "Me quedo",    "Te mando algo", "Pienso en ti", "Me acuerdo", "Te busco"};
const std::vector<std::string> kCodeParts = {"(", ")", ":", ";", "-", "^", "_",  "o", "O",  "*",
                                             ">", "<", "=", "~", "'", "D", "P",  "3", "ツ", "•",
                                             "ʕ", "ʔ", "ᴥ", "¬", "¯", "/", "\\", "|", "x",  "8"};

// The same numbers on every machine.
class Random {
public:
    unsigned next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(m_state >> 33);
    }
    size_t below(size_t n) { return next() % n; }

private:
    unsigned long long m_state = 20270105;
};

std::string folded(const std::string &text) {
    std::string out;
    for (unsigned char c : text)
        out += char(std::tolower(c));
    return out;
}

// A noun inside a phrase: its first letter in lower case, Á as á.
std::string lowerFirst(std::string noun) {
    if (noun.rfind("Á", 0) == 0)
        return "á" + noun.substr(std::string("Á").size());
    noun[0] = char(std::tolower(static_cast<unsigned char>(noun[0])));
    return noun;
}

// The upper-case letters of n in base 26, A for 0.
std::string acronymKey(unsigned long n) {
    std::string key;
    do {
        key.insert(key.begin(), char('A' + n % 26));
        n /= 26;
    } while (n > 0);
    return key;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zib_rowsgen ROWS FOLDER\n");
        return 2;
    }
    const long rows = std::atol(argv[1]);
    const std::string folder = argv[2];
    if (rows < 2) {
        std::fprintf(stderr, "zib_rowsgen: ROWS must be 2 or more\n");
        return 2;
    }
    const long emoticonCount = rows / 2, acronymCount = rows - rows / 2;
    Random random;

    std::set<std::string> builtInNames, builtInAcronyms;
    for (const zib::TableRow &row : zib::kEmoticons)
        builtInNames.insert(folded(row.name));
    std::vector<std::string> meanings;
    for (const zib::TableRow &row : zib::kAcronyms) {
        builtInAcronyms.insert(folded(row.name));
        meanings.emplace_back(row.copied);
    }

    std::ofstream emoticons(folder + "/emoticons.tsv", std::ios::binary);
    emoticons << "# " << emoticonCount << " emoticons of the benchmarks' own\n";
    // Every triple of noun, adjective and place is a name; a name past them all gets a number.
    const size_t combinations = kNouns.size() * kAdjectives.size() * kPlaces.size();
    for (long n = 0; n < emoticonCount; ++n) {
        // 7919 is prime and coprime with the combinations: each triple comes once.
        const size_t pick = size_t(n) * 7919 % combinations;
        std::string name = kNouns[pick % kNouns.size()] + " " +
                           kAdjectives[pick / kNouns.size() % kAdjectives.size()] + " " +
                           kPlaces[pick / (kNouns.size() * kAdjectives.size())];
        if (size_t(n) >= combinations)
            name += " " + std::to_string(n / long(combinations) + 1);
        if (builtInNames.count(folded(name)))
            continue;
        std::string code;
        for (size_t length = 3 + random.below(6); length > 0; --length)
            code += kCodeParts[random.below(kCodeParts.size())];
        emoticons << name << '\t' << code << '\n';
    }

    std::ofstream acronyms(folder + "/acronyms.tsv", std::ios::binary);
    acronyms << "# " << acronymCount << " acronyms of the benchmarks' own\n";
    // Keys of two to four letters, then longer ones, never a built-in acronym.
    unsigned long next = 26;
    for (long n = 0; n < acronymCount; ++n) {
        std::string key;
        do
            key = acronymKey(next++);
        while (builtInAcronyms.count(folded(key)));
        std::string meaning;
        if (n % 7 == 6) {
            meaning = meanings[random.below(meanings.size())];
        } else {
            meaning =
                kVerbs[random.below(kVerbs.size())] + " " + kPlaces[random.below(kPlaces.size())];
            if (random.below(3) == 0)
                meaning += " con " + lowerFirst(kNouns[random.below(kNouns.size())]) + " " +
                           kAdjectives[random.below(kAdjectives.size())];
            meanings.push_back(meaning);
        }
        acronyms << key << '\t' << meaning << '\n';
    }
    if (!emoticons.flush() || !acronyms.flush()) {
        std::fprintf(stderr, "zib_rowsgen: cannot write the rows in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
