/*
 * Accepts records from several threads in any order and writes them by input, then by piece. The
 * piece whose turn it is writes straight through; the others are kept in memory or a temporary
 * file until Advance reaches them. End marks a piece complete and, if it has the turn, moves it
 * on, so nothing may be put in a piece after its End. One mutex guards all this and is held while
 * the writer runs, so the writer must not call back into the object.
 */
#include "app/cli/OrderedRecords.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

struct OrderedRecords::Piece {
    std::vector<std::string> lines;  // kept in memory, oldest first
    std::FILE* spill = nullptr;      // kept beyond the memory limit, after `lines`
    bool ended = false;
    // The ids this piece used, added to the shift of the input's later pieces.
    int ids = 0;
    ~Piece() {
        if (spill)
            std::fclose(spill);
    }
};

namespace {

std::string Line(const nlohmann::ordered_json& record) {
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// `line` with the id of each face shifted by `shift`.
std::string Shifted(const std::string& line, int shift) {
    // Without a shift the line is returned unparsed, which covers the first piece of each input.
    if (shift == 0)
        return line;
    // Parsing is set not to throw, and a line without a faces array, such as an error record,
    // passes unchanged.
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!record.is_object() || !record.contains("faces") || !record["faces"].is_array())
        return line;
    for (auto& face : record["faces"]) {
        if (face.contains("id") && face["id"].is_number_integer())
            face["id"] = face["id"].get<int>() + shift;
    }
    return Line(record);
}

}  // namespace

OrderedRecords::OrderedRecords(size_t inputs, size_t memoryLimit, Writer writer)
    : writer_(std::move(writer)), memoryLimit_(memoryLimit), inputs_(inputs) {
    // One piece each to begin with, so an uncut input needs no SetPieces call.
    for (auto& pieces : inputs_) pieces.push_back(std::make_unique<Piece>());
}

OrderedRecords::~OrderedRecords() = default;

void OrderedRecords::SetPieces(size_t input, size_t pieces) {
    // Must run before the input's last existing piece ends, or Advance would already have gone on
    // to the next input.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = inputs_.at(input);
    while (list.size() < pieces) list.push_back(std::make_unique<Piece>());
}

OrderedRecords::Piece& OrderedRecords::At(size_t input, size_t piece) {
    return *inputs_.at(input).at(piece);
}

bool OrderedRecords::IsTurn(size_t input, size_t piece) const {
    return input == turnInput_ && piece == turnPiece_;
}

void OrderedRecords::Write(const std::string& line, int idShift) {
    // After the first failure all further records are dropped, and error() keeps that first cause.
    if (!error_.empty())
        return;
    std::string error;
    if (!writer_(Shifted(line, idShift), error))
        error_ = error.empty() ? "cannot write a record" : error;
}

void OrderedRecords::Keep(Piece& piece, std::string line) {
    // The limit covers the kept lines of all pieces together: with a limit of 100 and 90 kept, a
    // line of 20 bytes spills. Once a piece has spilled, its later lines follow into the file even
    // if memory is free again, or they would come out before older ones.
    if (!piece.spill && kept_ + line.size() <= memoryLimit_) {
        kept_ += line.size();
        piece.lines.push_back(std::move(line));
        return;
    }
    if (!piece.spill)
        piece.spill = std::tmpfile();
    if (!piece.spill || std::fwrite(line.data(), 1, line.size(), piece.spill) != line.size()) {
        if (error_.empty())
            error_ =
                std::string("cannot keep records in a temporary file: ") + std::strerror(errno);
    }
}

void OrderedRecords::Put(size_t input, size_t piece, const nlohmann::ordered_json& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (IsTurn(input, piece))
        Write(Line(record), turnIdShift_);
    else
        Keep(At(input, piece), Line(record));
}

void OrderedRecords::End(size_t input, size_t piece, int ids) {
    std::lock_guard<std::mutex> lock(mutex_);
    Piece& ended = At(input, piece);
    ended.ended = true;
    ended.ids = ids;
    if (IsTurn(input, piece))
        Advance();
}

// Moves the turn past the ended pieces, writing what the next ones kept.
// An ended piece whose records are all out is freed.
void OrderedRecords::Advance() {
    // One call can pass several pieces: if pieces 1 and 2 ended while 0 was running, ending 0
    // writes both. It stops at a piece still running, whose kept lines are then out, so its next
    // records go straight through.
    while (turnInput_ < inputs_.size()) {
        std::unique_ptr<Piece>& current = inputs_[turnInput_][turnPiece_];
        if (!current->ended)
            return;
        // Read before the reset, which destroys the piece.
        const int ids = current->ids;
        current.reset();
        if (turnPiece_ + 1 < inputs_[turnInput_].size()) {
            // Pieces with 3 and 2 ids give the third a shift of 5. The next input starts again at
            // 0.
            turnIdShift_ += ids;
            ++turnPiece_;
        } else {
            ++turnInput_;
            turnPiece_ = 0;
            turnIdShift_ = 0;
            if (turnInput_ == inputs_.size())
                return;
        }
        Piece& next = At(turnInput_, turnPiece_);
        for (const std::string& line : next.lines) {
            Write(line, turnIdShift_);
            kept_ -= line.size();
        }
        next.lines.clear();
        if (next.spill) {
            std::rewind(next.spill);
            char* buffer = nullptr;
            size_t capacity = 0;
            // Each read gives one record, because a kept line ends in a newline and JSON escapes
            // those inside strings. getline enlarges the buffer as needed, and it is freed once
            // after the loop.
            for (ssize_t n; (n = ::getline(&buffer, &capacity, next.spill)) > 0;)
                Write(std::string(buffer, static_cast<size_t>(n)), turnIdShift_);
            std::free(buffer);
            std::fclose(next.spill);
            // Cleared so that the destructor of Piece does not close the file a second time.
            next.spill = nullptr;
        }
    }
}

bool OrderedRecords::ok() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_.empty();
}

std::string OrderedRecords::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

}  // namespace cli
