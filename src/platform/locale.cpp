/*
 * Derives regional defaults from a QLocale. CountryCode looks the territory up in a table sorted
 * at compile time and falls back to 49; IsGerman rests on that result, so an unknown territory
 * counts as German. DecimalSeparator does not use the table and asks the locale itself.
 */
#include "platform/locale.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int DefaultCountryCode = 49;

// Territories may share a code (Canada and the United States 1, Russia and Kazakhstan 7), so a
// code does not lead back to one territory.
struct CallingCode
{
    QLocale::Territory territory;
    int code;
};

// Sorted by territory for the binary search below.
constexpr CallingCode callingCodes[] = {
    {QLocale::Albania, 355},       {QLocale::Algeria, 213},
    {QLocale::Argentina, 54},      {QLocale::Armenia, 374},
    {QLocale::Australia, 61},      {QLocale::Austria, 43},
    {QLocale::Azerbaijan, 994},    {QLocale::Belarus, 375},
    {QLocale::Belgium, 32},        {QLocale::BosniaAndHerzegovina, 387},
    {QLocale::Brazil, 55},         {QLocale::Bulgaria, 359},
    {QLocale::Canada, 1},          {QLocale::Chile, 56},
    {QLocale::China, 86},          {QLocale::Colombia, 57},
    {QLocale::Croatia, 385},       {QLocale::Cyprus, 357},
    {QLocale::Czechia, 420},       {QLocale::Denmark, 45},
    {QLocale::Egypt, 20},          {QLocale::Estonia, 372},
    {QLocale::Finland, 358},       {QLocale::France, 33},
    {QLocale::Georgia, 995},       {QLocale::Germany, 49},
    {QLocale::Greece, 30},         {QLocale::HongKong, 852},
    {QLocale::Hungary, 36},        {QLocale::Iceland, 354},
    {QLocale::India, 91},          {QLocale::Indonesia, 62},
    {QLocale::Iran, 98},           {QLocale::Ireland, 353},
    {QLocale::Israel, 972},        {QLocale::Italy, 39},
    {QLocale::Japan, 81},          {QLocale::Kazakhstan, 7},
    {QLocale::Kenya, 254},         {QLocale::Latvia, 371},
    {QLocale::Liechtenstein, 423}, {QLocale::Lithuania, 370},
    {QLocale::Luxembourg, 352},    {QLocale::Macedonia, 389},
    {QLocale::Malaysia, 60},       {QLocale::Malta, 356},
    {QLocale::Mexico, 52},         {QLocale::Moldova, 373},
    {QLocale::Monaco, 377},        {QLocale::Montenegro, 382},
    {QLocale::Morocco, 212},       {QLocale::Netherlands, 31},
    {QLocale::NewZealand, 64},     {QLocale::Nigeria, 234},
    {QLocale::Norway, 47},         {QLocale::Pakistan, 92},
    {QLocale::Peru, 51},           {QLocale::Philippines, 63},
    {QLocale::Poland, 48},         {QLocale::Portugal, 351},
    {QLocale::Romania, 40},        {QLocale::Russia, 7},
    {QLocale::SaudiArabia, 966},   {QLocale::Serbia, 381},
    {QLocale::Singapore, 65},      {QLocale::Slovakia, 421},
    {QLocale::Slovenia, 386},      {QLocale::SouthAfrica, 27},
    {QLocale::SouthKorea, 82},     {QLocale::Spain, 34},
    {QLocale::Sweden, 46},         {QLocale::Switzerland, 41},
    {QLocale::Taiwan, 886},        {QLocale::Thailand, 66},
    {QLocale::Tunisia, 216},       {QLocale::Turkey, 90},
    {QLocale::Ukraine, 380},       {QLocale::UnitedArabEmirates, 971},
    {QLocale::UnitedKingdom, 44},  {QLocale::UnitedStates, 1},
    {QLocale::Venezuela, 58},      {QLocale::Vietnam, 84},
};

// Looks at the territory only, so the code of a search key does not matter; constexpr lets the
// static_assert below call it.
constexpr bool ByTerritory(const CallingCode &a, const CallingCode &b)
{
    return a.territory < b.territory;
}

// The order is that of Qt's enum values, not of the spelling. An entry in the wrong place stops
// the build instead of making the binary search miss entries.
static_assert(std::is_sorted(std::begin(callingCodes), std::end(callingCodes), ByTerritory));

} // namespace

int CountryCode(const QLocale &locale)
{
    const CallingCode key{locale.territory(), 0};
    const auto it =
        std::lower_bound(std::begin(callingCodes), std::end(callingCodes), key, ByTerritory);
    // lower_bound gives the first entry not below the key, so an absent territory lands on a
    // neighbour or on the end. The end test must come first, as the end cannot be dereferenced.
    if (it == std::end(callingCodes) || it->territory != key.territory) return DefaultCountryCode;
    return it->code;
}

bool IsGerman(const QLocale &locale)
{
    // The territory decides, not the language: a German locale for Austria has code 43 and gives
    // false, an English one for Germany gives true.
    return CountryCode(locale) == 49;
}

QChar DecimalSeparator(const QLocale &locale)
{
    // decimalPoint gives a string, of which only the first UTF-16 unit is used; front() needs a
    // non-empty one, hence the test.
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}
