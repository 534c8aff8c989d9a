#include "catalogs/emoticons.h"

#include "catalogs/preview.h"

namespace zib {

const Emoticon kEmoticons[kEmoticonCount] = {
    {"Angel 1", "(A)"}, // 0
    {"Angel 2", "0:-)"},
    {"Automovil", "(au)"},
    {"Avergonzado", ":-$"},
    {"Avion", "(ap)"},
    {"Babeando", ":-~~~"},
    {"Beso", ":-*"},
    {"Besos", ":}{:"},
    {"Boca abierta", ":-D"},
    {"Calor", "(H)"},
    {"Camara fotografica", "(P)"}, // 10
    {"Cara de gato", "(@)"},
    {"Cara de perro", "(&&)"},
    {"Caracol", "(sn)"},
    {"Chica", "(X)"},
    {"Chico", "(Z)"},
    {"Con los pelos de punta", "=:O"},
    {"Con resaca", "%*@:-("},
    {"Confundido", ":-S"},
    {"Contar secretos", ":-*"},
    {"Corazon", "(L)"}, // 20
    {"Corazon roto", "(U)"},
    {"Correo", "(E)"},
    {"Decepcionado", ":-|"},
    {"Diablo", "(6)"},
    {"Dinero", "(mo)"},
    {"Enfadado 1", ">:-<"},
    {"Enfadado 2", ":-@"},
    {"Enfermo", "+o("},
    {"Enojado", ":-||"},
    {"Enseñar los dientes", "8o|"}, // 30
    {"Estrella", "(*)"},
    {"Estuve de juerga toda la noche", "#-)"},
    {"Fiesta", "<:o)"},
    {"Foco o Bombilla", "(I)"},
    {"Guiño", ";-)"},
    {"Homero Simpson", "(_8-(|)"},
    {"Isla con palmeras", "(ip)"},
    {"Jarra de cerveza", "(B)"},
    {"Labios", "(K)"},
    {"Lengua afuera", ":-P"}, // 40
    {"Lenguetazo", ":-P~"},
    {"LLorando", ":'-("},
    {"Lloroso", ":'("},
    {"Media luna durmiendo", "(S)"},
    {"No lo sé", ":^)"},
    {"No se lo digas a nadie", ":-#"},
    {"Nube de tormenta", "(st)"},
    {"Ojos en blanco", "8-)"},
    {"Oveja negra", "(bah)"},
    {"Paraguas", "(um)"}, // 50
    {"Pato", "(:V)"},
    {"PC", "(co)"},
    {"Pelota de fútbol", "(so)"},
    {"Pensativo", "*-)"},
    {"Perplejo", ":-/"},
    {"Pizza", "(pi)"},
    {"Plato", "(pl)"},
    {"Pulgar hacia abajo", "(N)"},
    {"Pulgar hacia arriba", "(Y)"},
    {"Realmente feliz", ":-))"}, // 60
    {"Regalo con lazo", "(G)"},
    {"Relampago", "(li)"},
    {"Reloj", "(O)"},
    {"Robot", "[:-|]"},
    {"Rollo de película", "(~)"},
    {"Rosa marchita", "(W)"},
    {"Rosa roja", "(F)"},
    {"Santa Claus o Papá Noel", "*<:-)"},
    {"Sarcastico", "^o)"},
    {"Soñoliento", "|-)"}, // 70
    {"Sonrisa", ":-)"},
    {"Sonrisa avergonzada", ":-}"},
    {"Sorpresa", ":-O"},
    {"También llorando", ":~"},
    {"Taza de café", "(C)"},
    {"Te tengo echado el ojo", ".)"},
    {"Telefono", "(T)"},
    {"Telefono móvil", "(mp)"},
    {"Tonto 1", "<:I"},
    {"Tonto 2", "8-|"}, // 80
    {"Torta de cumpleaños", "(^)"},
    {"Triste", ":-("},
    {"Usuario bien vestido", ":-)8"},
    {"usuario tiene gripe", ":-'|"},
    {"Vaca", "3:-o"},
    {"Vampiro", ":-["},
    {"Vaso de martini", "(D)"},
};

void FillEmoticonLists(platform::IListBox &Lista1, platform::IListBox &Lista2) {
    for (const Emoticon &e : kEmoticons)
        Lista1.append(QString::fromUtf8(e.name));
    Lista1.repaintNow();
    for (const Emoticon &e : kEmoticons)
        Lista2.append(QString::fromUtf8(e.code));
    Lista2.repaintNow();
    // Raises Lista1_Click, which reads Lista2: so the codes must be in place first.
    Lista1.setSelectedIndex(0);
}

void Lista1_Click(const platform::IListBox &Lista1, const platform::IListBox &Lista2,
                  platform::ILabel &muestra, platform::IClipboard &clipboard) {
    muestra.setFontSize(kCodeFontSize);
    ShowAndCopyText(muestra, clipboard, Lista2.itemText(Lista1.selectedIndex()));
}

} // namespace zib
