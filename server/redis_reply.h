// One Redis reply, copied out of hiredis (whose reply is freed as soon as
// its callback returns), so a handler may keep it or pass it on.
#pragma once

#include <string>
#include <vector>

struct redisReply;

namespace parvanta::server {

struct RedisReply {
    enum class Type { Nil, Status, Error, Integer, String, Array };

    Type type = Type::Nil;
    std::string text;        // Status, Error and String
    long long integer = 0;   // Integer
    std::vector<RedisReply> elements;  // Array

    bool isNil() const { return type == Type::Nil; }
    bool isError() const { return type == Type::Error; }
    // "OK" from SET and friends, and SET NX's answer when it set the key.
    bool isOk() const { return type == Type::Status && text == "OK"; }

    static RedisReply from(const redisReply& reply);
};

}  // namespace parvanta::server
