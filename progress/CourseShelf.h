// CourseShelf: the player's courses as level selection's Courses page sees them. The app
// says where they are and how one is played (it reads course files and builds their scene);
// the page only lists and chooses.
//
//   CourseShelf::Set(list, play)     the app's two services (none: an empty shelf)
//   CourseShelf::List()              every course found, read afresh (a file dropped in the
//                                    folder shows the next time the page opens)
//   CourseShelf::Play(file, error)   plays that course as --course does; false with why
//   CourseShelf::Reason(error)       a refusal made short for a row: no folder, at most ~80
//                                    characters
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CourseShelfEntry {
    std::string file;     // the path
    std::string name;     // the file's name without ".skyrun-course"
    std::string title;
    std::string vehicle;  // "aeroplane", "helicopter", "car", "diver"
    std::string hash;
    std::string fault;    // why it cannot be read ("" : it can)
};

class CourseShelf {
public:
    using Lister = std::function<std::vector<CourseShelfEntry>()>;
    using Player = std::function<bool(const std::string& file, std::string& error)>;

    static void Set(Lister list, Player play);
    static std::vector<CourseShelfEntry> List();
    static bool Play(const std::string& file, std::string& error);
    static std::string Reason(const std::string& error, const std::string& file);
};
